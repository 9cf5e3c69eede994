/*
 * Finds and deletes the partial outputs that converters left behind in hidden files.
 * RemoveStaleConverterOutputs walks each folder and has ConverterOfHiddenOutput take the process
 * id from each file name. It deletes the file only when IsConverterRunning, judging from the
 * process table and /proc, says that process is not the converter.
 */
#include "joblist/ConverterLeftovers.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

const char kConverterName[] = "vemto";

}  // namespace

long ConverterOfHiddenOutput(const std::string& fileName) {
    static const std::string kMiddle = ".vemto-", kEnd = ".part";
    // The shortest accepted form is 15 characters, as in ".a.vemto-7.part": the leading dot, one
    // name character, the middle, one digit and the end.
    if (fileName.size() < 2 + kMiddle.size() + 1 + kEnd.size() || fileName[0] != '.' ||
        fileName.compare(fileName.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return 0;
    const size_t digitsEnd = fileName.size() - kEnd.size();
    // Takes the last ".vemto-" before ".part", so a name that itself contains the middle still
    // parses. Requiring position 2 or later leaves at least one name character after the dot.
    const size_t middle = fileName.rfind(kMiddle, digitsEnd);
    if (middle == std::string::npos || middle < 2) return 0;
    const size_t digits = middle + kMiddle.size();
    // Process ids are positive and short; a longer run of digits is no converter's.
    if (digits == digitsEnd || digitsEnd - digits > 9 || fileName[digits] == '0') return 0;
    long pid = 0;
    for (size_t index = digits; index < digitsEnd; ++index) {
        const char c = fileName[index];
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool IsConverterRunning(long pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks that the process exists. ESRCH means it does not; a permission refusal
    // falls through, treated as a process that is there.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::string folder = "/proc/" + std::to_string(pid);
    // The name it was started under (the converter is started by that name), and the program
    // file itself.
    std::ifstream comm(folder + "/comm");
    std::string name;
    const bool named = static_cast<bool>(std::getline(comm, name));
    if (named && name == kConverterName) return true;
    std::error_code error;
    const fs::path program = fs::read_symlink(folder + "/exe", error);
    if (!error) {
        const std::string file = program.filename().string();
        // /proc appends " (deleted)" when the program file was removed or replaced after the
        // process started.
        return file == kConverterName || file == std::string(kConverterName) + " (deleted)";
    }
    // The name was read and differs, and the program file cannot be read, so this is another
    // program.
    if (named) return false;
    // Neither can be read: gone in the meantime, or not ours to look at.
    return fs::exists(folder, error);
}

int RemoveStaleConverterOutputs(const std::vector<std::string>& folders) {
    int removed = 0;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        // Empty and repeated folder entries are skipped, so each folder is scanned once.
        if (folder.empty() || !seen.insert(folder).second) continue;
        std::error_code error;
        // A failure to open or advance the listing quietly stops that folder and moves on to the
        // next.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const long pid = ConverterOfHiddenOutput(it->path().filename().string());
            std::error_code ignored;
            // is_regular_file follows a link, so is_symlink is checked as well. The process lookup
            // comes last and runs only for names that parsed.
            if (pid <= 0 || !it->is_regular_file(ignored) || it->is_symlink(ignored) || IsConverterRunning(pid))
                continue;
            if (fs::remove(it->path(), ignored)) ++removed;
        }
    }
    return removed;
}
