#pragma once

#include <system_error>
#include <thread>

/// Runs `owner->Entry()` on a detached thread that deletes the owner when Entry returns. False
/// (and the owner still the caller's) when no thread could be made.
template <typename Owner>
bool StartSelfDeletingThread(Owner* owner) {
    try {
        std::thread([owner] {
            owner->Entry();
            delete owner;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
