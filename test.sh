#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests run on a private Xvfb
# display that this script starts and stops. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

# A display number nobody uses.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
  display=$((display + 1))
done
# -noreset: by default the server starts itself over whenever its last client leaves, and a
# window test connecting in that moment is refused ("Unable to initialize GTK+").
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp -noreset >/tmp/qm-xvfb-$display.log 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

export DISPLAY=":$display"
# Keep the desktop's accessibility bus and settings daemons out of the tests.
export NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory
# Every run below goes ahead even when an earlier one failed, so that one pass shows every
# failure; the script's exit code is that of the worst.
failed=0
# The layers: no folder cycle, each folder uses only the folders below it, and the window-free
# libraries neither include window headers nor link window libraries.
python3 tools/check_layers.py build || failed=1
# The "long" tests (the converter table on long clips) run only when asked for: ctest -L long.
# A test that fails is run once more before the run counts as failed: the window tests share one
# X server with whatever else runs at the time, and a rare stall there is not the program's fault.
# Both failures are printed, so a test that fails now and then still shows in the log.
main_log=$(mktemp "${TMPDIR:-/tmp}/qm-test-log-XXXXXX")
ctest --test-dir build --output-on-failure -j"$(nproc)" --repeat until-pass:2 -LE long "$@" 2>&1 | tee "$main_log" ||
  failed=1
# The tests that failed once and passed on their second try: flaky, and named at the end of the
# run so that they are looked at rather than passed over.
flaky=$(awk '
  match($0, /Test +#[0-9]+: [^ ]+/) {
    name = substr($0, RSTART, RLENGTH); sub(/Test +#[0-9]+: /, "", name)
    if ($0 ~ /\*\*\*(Failed|Timeout|Exception)|Subprocess aborted|SEGFAULT/) failed_once[name] = 1
    else if ($0 ~ / Passed /) passed[name] = 1
  }
  END { for (name in failed_once) if (name in passed) print "  " name }' "$main_log" | sort)
rm -f "$main_log"

build_type=${QM_BUILD_TYPE:-RelWithDebInfo}
# Exit code of a program that a sanitizer stopped: one the converter never uses (it ends with 0,
# 1, 2 or 3), so a finding inside a converter run fails the test that expected the run's own code.
sanitizer_exit=86
suppressions="$(pwd)/tools/sanitizers"

# The converter, the player engine, the DVD reader and the DVD library with their tests in an
# AddressSanitizer + UndefinedBehaviorSanitizer build of their own: a leak, a bad memory access or
# undefined behaviour in a conversion, in playback or in reading a disc fails the run. Configured on
# every run (cheap when nothing changed) so that a folder made before a new target or a different
# sanitizer list is brought up to date. A sanitizer build runs each test program whole, in parts,
# and the conformance table as a slice (each source once, every target); the damage tests try
# damaged title sets and media files there too.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE="$build_type" -DQM_SANITIZE="address;undefined" >/dev/null
cmake --build build-asan -j"$(nproc)" --target converter_tests player_engine_tests dvd_tests kestrel_tests \
  kestrel_api_tests fuzz_tests
ASAN_OPTIONS="detect_leaks=1:exitcode=$sanitizer_exit" \
LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=$sanitizer_exit" \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)" -L 'converter|player|dvd' || failed=1

# The process layer's tests, the player engine's and the converter's once more in a
# ThreadSanitizer build: a data race in the launcher, its reader and waiter threads, the output
# protocol, the player's threads and audio callback, the windows' playback controller or the
# converter's stages fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE="$build_type" -DQM_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target process_tests converter_tests player_engine_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=$sanitizer_exit:suppressions=$suppressions/tsan.supp:print_suppressions=0"
ctest --test-dir build-tsan --output-on-failure --no-tests=error -j"$(nproc)" -L 'converter|process|player' || failed=1
if [[ -n "$flaky" ]]; then
  echo "Passed only on their second try (flaky):"
  echo "$flaky"
fi
exit "$failed"
