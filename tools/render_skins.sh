#!/usr/bin/env bash
# Renders every bitmap of the shipped skins (resources/skin/*) from the vector sources in
# tools/skins/. Needs Debian's librsvg2-bin (rsvg-convert) and python3-pil.
#   tools/render_skins.sh                  render all skins
#   tools/render_skins.sh --skin graphite  render one
#   tools/render_skins.sh --mock DIR       also write full-size pictures of the skinned windows
#   tools/render_skins.sh --check          check the rendered skins without rendering
set -euo pipefail
cd "$(dirname "$0")/skins"

if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert not found: install librsvg2-bin" >&2
  exit 1
fi
# Debian's python3-pil belongs to the system interpreter, which another python3 earlier in PATH
# would not see.
python=/usr/bin/python3
[[ -x $python ]] || python=python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "PIL not found: install python3-pil" >&2
  exit 1
fi
PYTHONDONTWRITEBYTECODE=1 exec "$python" render.py "$@"
