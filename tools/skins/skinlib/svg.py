"""SVG documents: building them from the shared icon files and rasterising them with rsvg-convert.

Icon files are ordinary SVG files that open in any editor; their own <style> block only gives a
preview colouring. When an icon is drawn for a skin, that block is dropped and the classes below
get the skin's colours for the state being drawn.
"""

import io
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from PIL import Image

SVG_NAMESPACE = "http://www.w3.org/2000/svg"
ElementTree.register_namespace("", SVG_NAMESPACE)

ICON_FOLDER = Path(__file__).resolve().parent.parent / "icons"

# Stroke widths belong to the icon design, not to a skin, so they are fixed here.
_LINE = "fill: none; stroke-linecap: round; stroke-linejoin: round;"
ICON_CLASSES = f"""
.ink-line {{{{ {_LINE} stroke: {{ink}}; stroke-width: 2; }}}}
.ink-thin {{{{ {_LINE} stroke: {{ink}}; stroke-width: 1.5; }}}}
.ink {{{{ fill: {{ink}}; }}}}
.ink-soft {{{{ fill: {{ink}}; stroke: {{ink}}; stroke-width: 1.2; stroke-linejoin: round; }}}}
.badge {{{{ fill: {{badge}}; }}}}
.badge-line {{{{ {_LINE} stroke: {{badge}}; stroke-width: 2; }}}}
.badge-thin {{{{ {_LINE} stroke: {{badge}}; stroke-width: 1.5; }}}}
.knob {{{{ fill: {{badge}}; stroke: {{ink}}; stroke-width: 1.5; }}}}
.mark {{{{ {_LINE} stroke: {{mark}}; stroke-width: 2; }}}}
.mark-thin {{{{ {_LINE} stroke: {{mark}}; stroke-width: 1.6; }}}}
.mark-fill {{{{ fill: {{mark}}; stroke: {{mark}}; stroke-width: 1.5; stroke-linejoin: round; }}}}
.glyph {{{{ fill: {{ink}}; stroke: {{ink}}; stroke-width: 1.5; stroke-linejoin: round; }}}}
.glyph-flat {{{{ fill: {{ink}}; }}}}
"""

_SKIPPED_TAGS = {"style", "title", "desc", "metadata"}

# Device pixels per logical pixel of every document rendered: 1 for the skins' ordinary bitmaps,
# 2 for the bitmaps of scaled displays. Sizes and coordinates everywhere stay logical; only the
# rasterised images grow, drawn from the vectors at that size.
SCALE = 1


def logical_size(image):
    """The logical size of an image rendered at the current scale."""
    return image.width // SCALE, image.height // SCALE


def rasterise(svg_text, width, height):
    """Renders an SVG document whose logical size is width x height; returns an RGBA image of
    that size times SCALE."""
    result = subprocess.run(
        ["rsvg-convert", "--format", "png"],
        input=svg_text.encode("utf-8"),
        capture_output=True,
        check=False,
    )
    if result.returncode != 0:
        raise RuntimeError("rsvg-convert failed: " + result.stderr.decode("utf-8", "replace"))
    image = Image.open(io.BytesIO(result.stdout)).convert("RGBA")
    if image.size != (width * SCALE, height * SCALE):
        raise RuntimeError(f"rendered {image.size}, expected {(width * SCALE, height * SCALE)}")
    return image


def document(width, height, body, style=""):
    """Wraps SVG elements into a document of the given logical size (SCALE times as many pixels)."""
    style_block = f"<style>{style}</style>" if style else ""
    return (
        f'<svg xmlns="{SVG_NAMESPACE}" width="{width * SCALE}" height="{height * SCALE}" '
        f'viewBox="0 0 {width} {height}">{style_block}{body}</svg>'
    )


def icon_body(name):
    """The drawing elements of an icon file (its style, title and metadata left out)."""
    root = ElementTree.parse(ICON_FOLDER / f"{name}.svg").getroot()
    parts = []
    for child in root:
        tag = child.tag.rsplit("}", 1)[-1]
        if tag in _SKIPPED_TAGS:
            continue
        child.tail = None
        parts.append(ElementTree.tostring(child, encoding="unicode"))
    return "".join(parts)


def icon_size(name):
    """The icon's design grid (its viewBox width), in pixels at scale 1."""
    root = ElementTree.parse(ICON_FOLDER / f"{name}.svg").getroot()
    return int(float(root.get("viewBox").split()[2]))


def icon_style(ink, badge, mark):
    return ICON_CLASSES.format(ink=ink, badge=badge, mark=mark)


def placed_icon(name, x, y, scale=1.0):
    """An icon's elements moved to (x, y) and scaled, ready to go into a document."""
    return f'<g transform="translate({x} {y}) scale({scale})">{icon_body(name)}</g>'
