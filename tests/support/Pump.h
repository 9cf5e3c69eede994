#pragma once

#include <wx/app.h>

#include <chrono>
#include <thread>

namespace qmtest {

/// Lets the toolkit handle its events for `milliseconds`, as it would while the user waits.
inline void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace qmtest
