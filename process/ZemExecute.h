#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ZemRedirectProcess;

/// Cuts a converter command line in two: the executable is the text up to its first "/vemto"
/// with "/vemto" appended (so the folder part may contain blanks without quoting), and the text
/// after that "/vemto" is split by SplitArgumentText. False, with nothing filled, when the line
/// holds no "/vemto".
bool SplitCommandLine(const std::string& commandLine, std::string& executable, std::vector<std::string>& arguments);

/// Splits argument text the way converter command lines are written:
/// - white space separates arguments;
/// - an argument that starts with a single or a double quote runs to the next quote of the same
///   kind; the quotes are not part of it (so "" is an empty argument);
/// - a backslash takes the next character literally, whatever it is, and is itself dropped; a
///   backslash as the very last character ends the splitting and drops the argument it was in;
/// - the character that ended an argument (closing quote or one white-space character) is
///   skipped, so "a"b gives the two arguments a and b;
/// - white space at the very end gives no further argument.
/// Bytes of 0x80 and above are never white space, so UTF-8 text passes through unchanged.
std::vector<std::string> SplitArgumentText(const std::string& text);

/// Starts `executable` with `arguments` and its stdin, stdout and stderr on the given
/// descriptors. The child gets default signal handling and an empty signal mask, whatever the
/// application's threads have set up. It stays in the application's process group: the
/// converter and the probe's helper are single processes, so SIGSTOP, SIGCONT and SIGKILL sent
/// to the process id reach all of it, and an interrupt from the terminal still ends it together
/// with the application. Its environment names this process as its parent
/// (vemto::kParentEnvironment), so that a converter ends when this process does, even when it is
/// killed. Returns 0 or an errno value; glibc reports a failed exec here too.
int SpawnChild(const std::string& executable, const std::vector<std::string>& arguments, int stdinFd, int stdoutFd,
               int stderrFd, pid_t& pid);

/// Starts the program named by `commandLine` (see SplitCommandLine) with its standard input,
/// output and error on pipes whose parent ends go to `process`, in the application's working
/// directory. Only asynchronous starts exist (`flags` 0, wxEXEC_ASYNC): the end of the child is
/// learnt by its waiter thread. Returns the process id, or 0 when nothing was started (empty
/// line, no "/vemto", a synchronous start asked for, or the system refused); `process` then
/// holds the path and the reason.
///
/// The pipes are made close-on-exec, so no other child ever inherits them.
long wxZemExecute(const std::string& commandLine, int flags, ZemRedirectProcess* process);

/// Whether the running system needs the waiter thread. Decided from the system version file;
/// this system has none, so the answer is yes (with the message for an unreadable file).
bool shouldManuallyTerminate();
