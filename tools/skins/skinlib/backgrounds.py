"""Background bitmaps of a skin, drawn as SVG from the skin's description.

Geometry rules that keep every bitmap tiling cleanly with the application's painters:
- a panel bitmap is a rounded frame of 1-pixel rings around a flat centre; the rings and the
  corner rounding stay inside the painter's border, so corners, edges and centre tile without
  seams whatever rhythm the painter uses;
- the job list strip may change colour from row to row but not from column to column, except in
  its first and last 3 columns;
- the player panel's frame is at most 2 rings deep: the player's buttons overlap the lowest 7 rows
  of the panel by 5 rows and must find the flat centre colour there.
"""

from . import svg

PANEL_SIZE = 40          # every nine-slice bitmap is 40 x 40; its centre is flat anyway
STRIP_WIDTH = 40
STRIP_HEIGHT = 78        # the job list's buttons sit at y 1 (75 high) and its list at y 78
HEADER_SIZE = (800, 60)  # the preferences dialog's header band, behind its 80 x 60 page buttons
NOTE_SIZE = (800, 20)    # the comment box body, copied at its full width and tiled downwards
DRAGBAR_SIZE = (100, 10)  # slices at x 20 (tiled) and x 40 (grip) are 20 wide; height = bar
BACKDROP_SIZE = (1024, 768)
TITLEBAR_SIZE = (32, 10)


def _rounded_rect(x, y, width, height, radius, fill):
    return (f'<rect x="{x}" y="{y}" width="{width}" height="{height}" '
            f'rx="{max(radius, 0)}" fill="{fill}"/>')


def _vertical_gradient(gradient_id, y1, y2, stops):
    stop_tags = "".join(f'<stop offset="{offset}" stop-color="{colour}"/>'
                        for offset, colour in stops)
    return (f'<linearGradient id="{gradient_id}" gradientUnits="userSpaceOnUse" '
            f'x1="0" y1="{y1}" x2="0" y2="{y2}">{stop_tags}</linearGradient>')


def flat(size, colour):
    width, height = size
    return svg.rasterise(svg.document(width, height, _rounded_rect(0, 0, width, height, 0, colour)),
                         width, height)


def panel(style, backdrop, border, max_rings, size=PANEL_SIZE):
    """A framed panel: backdrop outside the rounded corners, rings from the outside in, flat fill.
    border is the painter's corner size for this panel."""
    radius = style["radius"]
    if radius > border or len(style["rings"]) > max_rings:
        raise ValueError(f"a frame with radius {radius} and {len(style['rings'])} rings does not "
                         f"fit a painter border of {border} (at most {max_rings} rings)")
    layers = [_rounded_rect(0, 0, size, size, 0, backdrop)]
    for depth, colour in enumerate(style["rings"] + [style["fill"]]):
        layers.append(_rounded_rect(depth, depth, size - 2 * depth, size - 2 * depth,
                                    radius - depth, colour))
    return svg.rasterise(svg.document(size, size, "".join(layers)), size, size)


def job_list_strip(style, backdrop):
    """The toolbar strip above the job list: rounded top corners, a vertical gradient behind the
    buttons, then a separator right above the list. Columns 0 and the last continue the grey
    outline that the job list draws around itself."""
    w, h = STRIP_WIDTH, STRIP_HEIGHT
    r = style["radius"]
    if not 1 <= r <= 3:
        raise ValueError("the strip's corners must fit in its first and last 3 columns")
    edge = style["edge"]
    body = [
        "<defs>" + _vertical_gradient("face", 1, h - 2, style["gradient"]) + "</defs>",
        _rounded_rect(0, 0, w, h, 0, backdrop),
        # the outline: rounded at the top, square at the bottom where the list's outline goes on
        _rounded_rect(0, 0, w, h + r, r, edge),
        _rounded_rect(1, 1, w - 2, h + r, r - 1, "url(#face)"),
    ]
    if style.get("highlight"):
        body.append(f'<rect x="{r}" y="1" width="{w - 2 * r}" height="1" '
                    f'fill="{style["highlight"]}"/>')
    body.append(f'<rect x="1" y="{h - 1}" width="{w - 2}" height="1" fill="{style["separator"]}"/>')
    return svg.rasterise(svg.document(w, h, "".join(body)), w, h)


def header(style):
    """The preferences dialog's header band, drawn once behind the page buttons."""
    w, h = HEADER_SIZE
    body = ("<defs>" + _vertical_gradient("band", 0, h, style["gradient"]) + "</defs>"
            + f'<rect width="{w}" height="{h}" fill="url(#band)"/>')
    if style.get("bottom_line"):
        body += f'<rect y="{h - 1}" width="{w}" height="1" fill="{style["bottom_line"]}"/>'
    return svg.rasterise(svg.document(w, h, body), w, h)


def drag_bar(style):
    """The bar between the option grid and its comment box: a horizontal gradient bar, and in
    the slice at x 40 a grip of three dots centred where the slice is centred on the bar."""
    w, h = DRAGBAR_SIZE
    body = [
        "<defs>" + _vertical_gradient("bar", 0, h, style["gradient"]) + "</defs>",
        f'<rect width="{w}" height="{h}" fill="url(#bar)"/>',
        f'<rect width="{w}" height="1" fill="{style["top_line"]}"/>',
        f'<rect y="{h - 1}" width="{w}" height="1" fill="{style["bottom_line"]}"/>',
    ]
    for x in (45, 50, 55):
        body.append(f'<circle cx="{x}" cy="{h / 2}" r="1.3" fill="{style["grip"]}"/>')
    return svg.rasterise(svg.document(w, h, "".join(body)), w, h)
