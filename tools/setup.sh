#!/usr/bin/env bash
# Installs the Debian packages Quillmark needs (only those missing), then configures and builds
# the project incrementally in build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libgtk-3-dev
  libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  libsdl2-dev libdvdread-dev libass-dev ccache
  libgtest-dev libgmock-dev xvfb xauth x11-utils ffmpeg imagemagick dvdauthor
  librsvg2-bin python3 python3-pil python3-pyatspi at-spi2-core dbus-daemon
  desktop-file-utils appstream shared-mime-info file
  fonts-noto-cjk fonts-dejavu-core
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly mkvtoolnix x264 x265 vpx-tools lame vorbis-tools opus-tools flac sox mjpegtools
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_type=${QM_BUILD_TYPE:-RelWithDebInfo}
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type"
fi
cmake --build build -j"$(nproc)"
