#!/usr/bin/env bash
# Starts the application as a screen reader user meets it: its own session bus and the
# accessibility bus, the toolkit's bridge on, a few small clips on its command line, in a bundle
# and home of its own (the developer's settings and job list are not touched). Then
# check_tree.py reads its accessibility tree and lists what a reader cannot use.
#   a11y_test.sh <build folder>
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
bundle=$build/Quillmark.app/Contents

scratch=$(mktemp -d /tmp/qm-a11y-XXXXXX)
xvfb_pid=''
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# A bundle of its own: the executable copied (the bundle is found from its real path), the
# programs and resources beside it linked; settings and the job list then stay in this bundle.
own=$scratch/Quillmark.app/Contents
mkdir -p "$own/MacOS" "$own/Resources"
cp "$bundle/MacOS/Quillmark" "$own/MacOS/"
for path in "$bundle"/MacOS/*; do
  [[ $(basename "$path") == Quillmark ]] || ln -s "$path" "$own/MacOS/"
done
# Only what the application reads: a settings file linked from the build's bundle would be
# written through.
for name in lang skin profile icons shutter.aiff bg_about.png readme.htm; do
  [[ -e $bundle/Resources/$name ]] && ln -s "$bundle/Resources/$name" "$own/Resources/"
done
cp "$bundle/Info.plist" "$own/"

work=$scratch/clips
mkdir -p "$work" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
clips=("first clip.mp4" "zweiter Film ü.mkv")
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine -t 1 -c:v mpeg4 -c:a aac \
  -shortest "$work/${clips[0]}"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mpeg4 "$work/${clips[1]}"

if [[ -z ${DISPLAY:-} ]]; then
  display=90
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
  export DISPLAY=":$display"
fi

# The ordinary window tests turn the bridge off; a reader needs it.
unset NO_AT_BRIDGE GTK_A11Y
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime
export GSETTINGS_BACKEND=memory SDL_AUDIODRIVER=dummy LANG=C.UTF-8 LC_ALL=C.UTF-8

# Inside the private session bus: the accessibility bus, the application, the reader's check;
# whatever was started there is ended before the bus goes.
dbus-run-session -- bash -c '
  set -u
  own=$1 work=$2 here=$3 log=$4; shift 4
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  for _ in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  (cd "$work" && exec "$own/MacOS/Quillmark" "$@") >"$log" 2>&1 &
  app=$!
  rc=0
  timeout 45 /usr/bin/python3 "$here/check_tree.py" "$app" "$@" || rc=$?
  kill -9 "$app" 2>/dev/null; wait "$app" 2>/dev/null
  kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null
  if ((rc != 0)); then echo "application output:"; cat "$log"; fi
  exit $rc
' check "$own" "$work" "$here" "$scratch/app.log" "${clips[@]}"
