// A stand-in for the application in the converter's lifetime tests: starts the converter with
// the command line it is given (one argument) through the application's own launcher, writes
// "converter <pid>" on a line of its own and then waits to be killed.
#include "process/ZemRedir.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ZemRedir converter;
    const long pid = converter.StartChildProcess(argv[1], "i386") ? converter.GetProcessId() : 0;
    std::printf("converter %ld\n", pid);
    std::fflush(stdout);
    if (pid <= 0) return 1;
    for (;;) ::pause();
}
