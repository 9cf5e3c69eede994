#pragma once

#include <cstdint>

// Menu texts are numbered like the commands they label (32771 and up), but the toolkit accepts
// command IDs below 0x7FFF only. A command numbered at or above that limit therefore lives in the
// toolkit under its number minus kMenuCommandShift; the two functions convert both ways. No
// command, control or text number of the application lies in the shifted range itself.

constexpr int kToolkitIdLimit = 0x7FFF;
constexpr int kMenuCommandShift = 20000;

/// The toolkit ID of the command numbered `number`.
constexpr int MenuCommand(int number) { return number >= kToolkitIdLimit ? number - kMenuCommandShift : number; }

/// The menu-text number of the toolkit ID `id`.
constexpr uint32_t MenuTextNumber(int id) {
    return id >= kToolkitIdLimit - kMenuCommandShift && id < kToolkitIdLimit
               ? static_cast<uint32_t>(id + kMenuCommandShift)
               : static_cast<uint32_t>(id);
}

static_assert(MenuTextNumber(MenuCommand(32771)) == 32771);
static_assert(MenuTextNumber(MenuCommand(33045)) == 33045);
static_assert(MenuTextNumber(5014) == 5014);
