/*
 * Starts converter programs and helpers as child processes through posix_spawn. wxZemExecute
 * checks its arguments, cuts the command line with SplitCommandLine and SplitArgumentText, makes
 * three pipes, hands the child's ends to SpawnChild, and gives the parent's ends, the process id
 * and the launch result to the ZemRedirectProcess. SpawnChild builds the child's argument array
 * and its environment (from ConverterEnvironment), then sets the standard descriptors and the
 * signal state. shouldManuallyTerminate reads the system version file.
 */
#include "process/ZemExecute.h"

#include "process/ZemRedirectProcess.h"
#include "settings/BundleInfo.h"
#include "text/WxText.h"
#include "vemto/ParentWatch.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <strings.h>
#include <unistd.h>

// The environment as the C library holds it; ConverterEnvironment copies it again at each spawn.
extern char** environ;

namespace {

const char kConverterName[] = "/vemto";
const char kSystemVersionFile[] = "/System/Library/CoreServices/SystemVersion.plist";

/// This process's environment, with this process named as the converter's parent, so that a
/// converter ends with the application that started it (see vemto/ParentWatch.h).
std::vector<std::string> ConverterEnvironment() {
    // Any inherited entry for the parent variable is dropped, so the child sees exactly one,
    // naming this process.
    const std::string prefix = std::string(vemto::kParentEnvironment) + "=";
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*entry);
    environment.push_back(prefix + std::to_string(::getpid()));
    return environment;
}

// The same six characters isspace accepts in the C locale, tested without any locale, so bytes of
// 0x80 and above are never blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Negative descriptors are skipped, so pipe arrays still holding -1 after a failed pipe2 can be
// passed whole.
void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace

int SpawnChild(const std::string& executable, const std::vector<std::string>& arguments, int stdinFd, int stdoutFd,
               int stderrFd, pid_t& pid) {
    // argv points into `executable` and `arguments`, which outlive the posix_spawn call; the
    // const_cast only meets posix_spawn's char* const[] parameter.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = ConverterEnvironment();
    std::vector<char*> envp;
    // envp points into the strings of `environment`, so that vector must stay unchanged until
    // posix_spawn returns.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int error = posix_spawn_file_actions_init(&actions)) return error;
    posix_spawnattr_t attributes;
    if (int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    // An empty mask and every signal reset to its default, so handlers and blocked signals of the
    // calling thread do not carry into the child.
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // dup2 gives descriptors 0 to 2 without the close-on-exec flag the pipes were made with, while
    // the original pipe descriptors close at exec.
    int error = posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    if (!error) error = posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (!error) error = posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    if (!error) error = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (!error) error = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    if (!error) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!error) error = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    // The attribute and action objects are destroyed on every path past their init, whether a step
    // failed or not.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

bool SplitCommandLine(const std::string& commandLine, std::string& executable, std::vector<std::string>& arguments) {
    // The converter's own name ends at a blank or at the end of the line, so a folder whose
    // name merely begins with "vemto" does not cut the path short.
    const size_t length = sizeof kConverterName - 1;
    // For "/a/vemtoX/vemto -i f" the first match is followed by "X" and is skipped; the second is
    // followed by a blank, giving executable "/a/vemtoX/vemto" and arguments "-i" and "f". A match
    // at the very end of the line is accepted, with no arguments.
    size_t found = commandLine.find(kConverterName);
    while (found != std::string::npos && found + length < commandLine.size() && !IsBlank(commandLine[found + length]))
        found = commandLine.find(kConverterName, found + 1);
    if (found == std::string::npos) return false;
    const size_t end = found + length;
    executable = commandLine.substr(0, end);
    arguments = SplitArgumentText(commandLine.substr(end));
    return true;
}

std::vector<std::string> SplitArgumentText(const std::string& text) {
    std::vector<std::string> arguments;
    size_t position = 0;
    const size_t size = text.size();
    while (position < size) {
        while (position < size && IsBlank(text[position])) ++position;
        if (position == size) break;

        char quote = 0;
        // A quote counts only as an argument's first character; elsewhere it is kept literally, so
        // x"y is one argument. A quote never closed runs to the end of the text.
        if (text[position] == '"' || text[position] == '\'') quote = text[position++];
        std::string argument;
        while (position < size) {
            const char c = text[position];
            if (c == '\\') {
                if (position + 1 == size) return arguments;  // drops the argument it was in
                argument += text[position + 1];
                position += 2;
                continue;
            }
            if (quote ? c == quote : IsBlank(c)) break;
            argument += c;
            ++position;
        }
        arguments.push_back(std::move(argument));
        if (position < size) ++position;  // the closing quote or one blank
    }
    return arguments;
}

long wxZemExecute(const std::string& commandLine, int flags, ZemRedirectProcess* process) {
    // An empty line is refused before anything is logged; with no process object there is nowhere
    // to report, so the result is just 0.
    if (commandLine.empty()) {
        if (process) process->SetLaunchResult(commandLine, EINVAL);
        return 0;
    }
    wxLogDebug("Launching: %s", ToWx(commandLine));
    if (!process) return 0;
    if (flags & wxEXEC_SYNC) {
        process->SetLaunchResult(commandLine, EINVAL);
        return 0;
    }

    std::string executable;
    std::vector<std::string> arguments;
    if (!SplitCommandLine(commandLine, executable, arguments)) {
        process->SetLaunchResult(commandLine, ENOENT);
        return 0;
    }

    // Descriptors pipe2 did not fill stay -1, so the cleanup closes only the ones made. errno is
    // passed on before CloseAll, which could change it.
    int stdinPipe[2] = {-1, -1}, stdoutPipe[2] = {-1, -1}, stderrPipe[2] = {-1, -1};
    if (::pipe2(stdinPipe, O_CLOEXEC) != 0 || ::pipe2(stdoutPipe, O_CLOEXEC) != 0 ||
        ::pipe2(stderrPipe, O_CLOEXEC) != 0) {
        process->SetLaunchResult(executable, errno);
        CloseAll({stdinPipe[0], stdinPipe[1], stdoutPipe[0], stdoutPipe[1], stderrPipe[0], stderrPipe[1]});
        return 0;
    }

    pid_t pid = 0;
    const int error = SpawnChild(executable, arguments, stdinPipe[0], stdoutPipe[1], stderrPipe[1], pid);
    // The child's ends are closed here on success and failure alike; left open in this process,
    // the parent's read ends would never see end of file when the child exits.
    CloseAll({stdinPipe[0], stdoutPipe[1], stderrPipe[1]});
    // A spawn that reports success but gives no usable id is reported as ECHILD.
    if (error != 0 || pid <= 0) {
        process->SetLaunchResult(executable, error != 0 ? error : ECHILD);
        CloseAll({stdinPipe[1], stdoutPipe[0], stderrPipe[0]});
        return 0;
    }
    process->SetLaunchResult(executable, 0);
    process->SetProcessId(pid);
    process->SetPipes(stdinPipe[1], stdoutPipe[0], stderrPipe[0]);
    return pid;
}

// True when the version file cannot be loaded, has no ProductVersion, or its version's first four
// characters equal, ignoring case, the text compared below; false otherwise. Each true path first
// writes a message to standard output.
bool shouldManuallyTerminate() {
    CBundleInfo systemVersion;
    if (!systemVersion.Load(kSystemVersionFile)) {
        std::cout << "impossible, only if higher version we don't know" << std::endl;
        return true;
    }
    const std::optional<std::string> version = systemVersion.GetString("ProductVersion");
    if (!version) {
        std::cout << "productVersion impossible, only if higher version we don't know" << std::endl;
        return true;
    }
    if (::strcasecmp(version->substr(0, 4).c_str(), "10.5") == 0) {
        std::cout << "impossible range, only if higher version we don't know" << std::endl;
        return true;
    }
    return false;
}
