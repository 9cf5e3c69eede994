#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillmark.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: start Quillmark from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
exec build/Quillmark.app/Contents/MacOS/Quillmark "$@"
