#pragma once

// Letter case is kept below every folder, in base/; this name stays for the windows that include it.
#include "base/AsciiCase.h"
