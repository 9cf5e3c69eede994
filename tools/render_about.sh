#!/usr/bin/env bash
# Renders the about dialog's background, resources/bg_about.png, from tools/about/bg_about.svg.
# Needs Debian's librsvg2-bin (rsvg-convert). Render again after changing the source.
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert --width 440 --height 285 --background-color '#F7F9FB' tools/about/bg_about.svg -o resources/bg_about.png
