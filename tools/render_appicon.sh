#!/usr/bin/env bash
# Renders the application icon's bitmaps, resources/icons/quillmark-<size>.png, from its vector
# source resources/icons/quillmark.svg, in the sizes of the desktop's icon theme. Needs Debian's
# librsvg2-bin (rsvg-convert) and python3-pil.
#   tools/render_appicon.sh          render every size
#   tools/render_appicon.sh --check  check that every size is there and matches the source
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"

sizes=(16 24 32 48 64 128 256)

if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert not found: install librsvg2-bin" >&2
  exit 1
fi

if [[ ${1:-} == --check ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" quillmark.svg -o "$scratch/$size.png"
  done
  # The same picture, give or take a step of rounding from another version of the renderer.
  /usr/bin/python3 - "$scratch" "${sizes[@]}" <<'PY'
import sys
from PIL import Image, ImageChops
scratch, sizes, failed = sys.argv[1], sys.argv[2:], False
for size in sizes:
    name = f"quillmark-{size}.png"
    try:
        shipped = Image.open(name).convert("RGBA")
    except OSError as error:
        print(f"{name}: {error}"); failed = True; continue
    if shipped.size != (int(size), int(size)):
        print(f"{name}: {shipped.size[0]}x{shipped.size[1]}, not {size}x{size}"); failed = True; continue
    fresh = Image.open(f"{scratch}/{size}.png").convert("RGBA")
    worst = max(high for _, high in ImageChops.difference(shipped, fresh).getextrema())
    if worst > 8:
        print(f"{name}: differs from quillmark.svg (by up to {worst}): run tools/render_appicon.sh"); failed = True
sys.exit(1 if failed else 0)
PY
  exit
fi

for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" quillmark.svg -o "quillmark-$size.png"
done
echo "Rendered ${sizes[*]} into resources/icons"
