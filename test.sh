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
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/tmp/qm-xvfb-$display.log 2>&1 &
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
# The "long" tests (the converter table on long clips) run only when asked for: ctest -L long.
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE long "$@"

# The process layer's tests once more, in a ThreadSanitizer build of their own: a data race in
# the launcher, its reader and waiter threads or the output protocol fails the run.
if [[ ! -f build-tsan/CMakeCache.txt ]]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" -DQM_SANITIZE=thread
fi
cmake --build build-tsan -j"$(nproc)" --target process_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j"$(nproc)" -R '(^|/)Process'
