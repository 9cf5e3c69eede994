#pragma once

// A converter started by the application lives only as long as the application: a converter
// whose application was killed would go on writing a file nobody waits for, and the job it
// belongs to comes back ready after a restart and is converted once more.

namespace vemto {

/// The environment variable in which the application names itself (its process id, in
/// decimal) to the converters it starts.
constexpr char kParentEnvironment[] = "VEMTO_PARENT_PID";

/// When the environment names a parent: asks the system to signal this process when its parent
/// ends, and checks that the parent named is still the one, which it is not when the
/// application ended before this point. False in that case (the caller ends at once, before
/// it has written anything); true otherwise, and always without such a variable (a converter
/// run by hand keeps running on its own). Call once, before any thread is started.
bool WatchParent();

/// True once the application named by WatchParent has ended. Any thread.
bool ParentGone();

}  // namespace vemto
