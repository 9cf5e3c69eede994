"""Small transparent PNG images: job list row images, the expand buttons and the trim markers."""

from . import svg

LIST_IMAGE_SIZE = 16
EXPANDER_SIZE = 9            # the lists' image list for expand buttons is 9 x 9
MARKER_SIZE = (10, 21)       # drawn at the slider's top less 5 rows, over the slider's height


def checkbox(checked, disabled, skin):
    colours = skin["list"]
    size = LIST_IMAGE_SIZE
    empty = colours.get("box", "#ffffff")
    if disabled:
        box = colours["disabled_fill"] if checked else colours.get("disabled_box", empty)
        border = colours["disabled_border"]
    else:
        box = colours["accent"] if checked else empty
        border = colours["accent_dark"] if checked else colours["border"]
    body = ""
    if colours.get("halo"):
        # a ring outside the box, for a box that must stand out on plain and selected rows alike
        body = (f'<rect x="1.5" y="1.5" width="13" height="13" rx="3.5" fill="none" '
                f'stroke="{colours["halo"]}" stroke-width="1"/>')
    body += (f'<rect x="2.5" y="2.5" width="11" height="11" rx="2.5" fill="{box}" '
             f'stroke="{border}" stroke-width="1"/>')
    if checked:
        body += (f'<path d="M5.2 8.3l2 2 3.8-4.3" fill="none" stroke="{colours.get("tick", "#ffffff")}" '
                 'stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg.rasterise(svg.document(size, size, body), size, size)


def expander(expanded, skin):
    """plus.png (collapsed rows) and minus.png (expanded rows)."""
    colours = skin["list"]
    size = EXPANDER_SIZE
    ink = colours.get("expander_ink", colours["ink"])
    body = (f'<rect x="0.5" y="0.5" width="8" height="8" rx="1.5" '
            f'fill="{colours.get("expander_fill", "#ffffff")}" '
            f'stroke="{colours.get("expander_border", colours["border"])}" stroke-width="1"/>'
            f'<path d="M2 4.5h5" stroke="{ink}" stroke-width="1"/>')
    if not expanded:
        body += f'<path d="M4.5 2v5" stroke="{ink}" stroke-width="1"/>'
    return svg.rasterise(svg.document(size, size, body), size, size)


def trim_marker(is_begin, skin):
    """startnode.png and endnode.png. The begin marker is placed so that its right edge is the
    begin position and the end marker so that its left edge is the end position; each is a flag on
    a stem at that edge, pointing away from the kept range."""
    width, height = MARKER_SIZE
    colours = skin["markers"]
    if is_begin:
        shape, fill = f"M0 0H{width}V{height}H{width - 2}V8Z", colours["begin"]
    else:
        shape, fill = f"M{width} 0H0V{height}H2V8Z", colours["end"]
    body = f'<path d="{shape}" fill="{fill}" stroke="{colours["outline"]}" stroke-width="0.8" ' \
           f'stroke-linejoin="round"/>'
    return svg.rasterise(svg.document(width, height, body), width, height)
