#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks its control data and contents, unpacks
# it into a scratch folder, makes the unpacked bundle read-only as an installed one is, and
# starts the unpacked command on a clip named relative to the caller's folder: the window must
# come up, the settings and the job list must go to $XDG_CONFIG_HOME/Quillmark and nothing into
# the bundle. Needs no root and installs nothing.
#   package_test.sh <build folder> <version> <application id>
set -euo pipefail
build=$1 version=$2 app_id=$3

scratch=$(mktemp -d /tmp/qm-package-XXXXXX)
app_pid='' xvfb_pid=''
cleanup() {
  [[ -n $app_pid ]] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The package.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
deb="$scratch/out/quillmark_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { echo "no $deb" >&2; ls "$scratch/out" >&2; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Control data: name, version, section, maintainer, and the runtime libraries' packages only.
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quillmark ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == video ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *@* ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
for library in 'libwxgtk3\.2' 'libwxbase3\.2' libavcodec libavformat libavfilter libswscale \
  libswresample libavutil 'libsdl2-2\.0' libdvdread 'libstdc\+\+6' libc6; do
  grep -Eq "(^|, )$library[^,]*" <<<"$depends" || fail "Depends lacks $library"
done
grep -Eq -- '-dev( |,|$)' <<<"$depends" && fail "Depends names a development package"
grep -q 'Description: Convert video and audio files' <<<"$info" || fail "summary missing from the description"

# Contents: the bundle in /opt, the command and the desktop's files in /usr, nothing that a run
# of the build wrote.
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 ($7 == "->" ? " -> " $8 : "") }')
bundle=./opt/quillmark/Quillmark.app/Contents
for path in "$bundle/MacOS/Quillmark" "$bundle/MacOS/vemto" "$bundle/MacOS/mediaprobe" "$bundle/MacOS/libkestrel.so" \
  "$bundle/Info.plist" "$bundle/Resources/lang/English.lang" "$bundle/Resources/skin/default/" \
  "$bundle/Resources/skin/highcontrast/skin_imac_deu.ini" "$bundle/Resources/bg_about.png" \
  "$bundle/Resources/readme.htm" "./usr/bin/quillmark -> ../../opt/quillmark/Quillmark.app/Contents/MacOS/Quillmark" \
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
  ./usr/share/icons/hicolor/scalable/apps/quillmark.svg; do
  grep -qxF -- "$path" <<<"$listing" || fail "$path is not in the package"
done
for size in 16 24 32 48 64 128 256; do
  grep -qxF "./usr/share/icons/hicolor/${size}x$size/apps/quillmark.png" <<<"$listing" ||
    fail "the ${size}x$size icon is not in the package"
done
grep -E '/(config|preferences|queue)\.ini$' <<<"$listing" && fail "the package holds settings of a run"

# Unpacked: stripped executables that find the DVD library beside them, not in the build.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
macos="$root/opt/quillmark/Quillmark.app/Contents/MacOS"
for program in Quillmark vemto mediaprobe libkestrel.so; do
  file -L "$macos/$program" | grep -q ', stripped' || fail "$program is not stripped"
  readelf -d "$macos/$program" | grep -q "$build" && fail "$program still names the build folder"
done
# The makers' link opens the installed help page, not the build folder's.
grep -qF '<string>file:///opt/quillmark/Quillmark.app/Contents/Resources/readme.htm</string>' \
  "$root/opt/quillmark/Quillmark.app/Contents/Info.plist" || fail "the property list's CompanyUrl is not the installed help page"
LD_LIBRARY_PATH='' ldd "$macos/Quillmark" "$macos/vemto" "$macos/mediaprobe" | grep 'not found' && fail "a library is not found"

# The unpacked program, run as an installed one: read-only bundle, a home of its own.
chmod -R a-w "$root/opt"
find "$root/opt" | sort >"$scratch/bundle-before"
home="$scratch/home" work="$scratch/work dir"
mkdir -p "$home" "$work"
clip="clip d'été 1.mp4"
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 1 -c:v libx264 -c:a aac \
  -shortest "$work/$clip"

if [[ -z ${DISPLAY:-} ]]; then
  display=90
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
  export DISPLAY=":$display"
fi

(cd "$work" && exec env HOME="$home" XDG_CONFIG_HOME="$home/config" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 \
  "$root/usr/bin/quillmark" "$clip") >"$scratch/app.log" 2>&1 &
app_pid=$!
settings="$home/config/Quillmark"
# Whether a window titled "Quillmark" belongs to the program (other tests may show theirs).
window_up() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Quillmark"/ { print $1 }'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $app_pid\$" && return 0
  done
  return 1
}
# Started when its window is up and the clip, named relative to the caller's folder, is a job.
started=0
for _ in $(seq 1 300); do
  kill -0 "$app_pid" 2>/dev/null || break
  if window_up && grep -qF "$work/$clip" "$settings/queue.ini" 2>/dev/null; then
    started=1
    break
  fi
  sleep 0.1
done
if ((started)); then
  [[ -s $settings/config.ini ]] || fail "no config.ini in $settings"
  grep -q '^language=' "$settings/config.ini" || fail "config.ini holds no language"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
else
  fail "the unpacked program did not come up with the clip as a job"
  cat "$scratch/app.log" >&2
  ls -la "$settings" >&2 || true
fi
kill -9 "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null || true
app_pid=''
find "$root/opt" | sort | diff "$scratch/bundle-before" - >&2 || fail "the program wrote into its bundle"

((failures == 0)) || exit 1
echo "package checked"
