"""Button faces: an icon, and for some states a plate behind it, over the background cut out of
the panel that the button sits on.

States follow one rule in every set: hover is lit and takes the accent colour, down is a darker
pressed plate with the icon one pixel lower and to the right, disabled is the normal icon greyed
out at low contrast.
"""

from PIL import Image, ImageOps

from . import svg

FOUR_STATES = ("normal", "hover", "down", "disable")

# Which skin colour fills each icon's badge or disc.
BADGE_ROLE = {
    "add": "accent", "remove": "warn", "clear": "warn", "encode": "go", "pause": "hold",
    "stop": "warn", "trim": "accent", "s_general": "accent", "s_snap": "accent",
    "s_advance": "accent", "trimed": "accent",
}


def _mix(colour_a, colour_b, amount):
    """colour_a moved towards colour_b by amount (0..1); colours are "#rrggbb"."""
    a = [int(colour_a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(colour_b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * amount):02x}" for x, y in zip(a, b))


def badge_colour(skin, icon, state):
    base = skin["badges"][BADGE_ROLE.get(icon, "accent")]
    if state == "hover":
        return _mix(base, "#ffffff", 0.12)
    if state == "down":
        return _mix(base, "#000000", 0.18)
    return base


def _greyed(layer, opacity):
    """A transparent layer in grey at a fraction of its opacity (the disabled look)."""
    grey = ImageOps.grayscale(layer.convert("RGB"))
    alpha = layer.getchannel("A").point(lambda value: round(value * opacity))
    out = Image.merge("RGBA", (grey, grey, grey, alpha))
    return out


def _compose(background, layer):
    out = background.convert("RGBA")
    out.alpha_composite(layer)
    return out.convert("RGB")


def _stroke(plate):
    """A plate's outline: 1 pixel unless the plate gives a "width", dashed when it gives a "dash"
    pattern (e.g. "3 2")."""
    width = plate.get("width", 1)
    dash = f' stroke-dasharray="{plate["dash"]}"' if plate.get("dash") else ""
    return f'stroke="{plate["stroke"]}" stroke-width="{width}"{dash}', width


def _plate_rect(x, y, width, height, radius, plate):
    """A rounded plate whose outline, however wide, keeps the outer edge of a 1-pixel outline
    at (x, y) - (x + width, y + height)."""
    stroke, line = _stroke(plate)
    grow = (line - 1) / 2
    return (f'<rect x="{x + grow}" y="{y + grow}" width="{width - 2 * grow}" '
            f'height="{height - 2 * grow}" rx="{radius}" fill="{plate["fill"]}" {stroke}/>')


def _plate_circle(cx, cy, radius, plate):
    stroke, line = _stroke(plate)
    return (f'<circle cx="{cx}" cy="{cy}" r="{radius - (line - 1) / 2}" fill="{plate["fill"]}" '
            f'{stroke}/>')


def _icon_layer(width, height, icon, x, y, ink, badge, mark, plate_markup=""):
    body = plate_markup + svg.placed_icon(icon, x, y)
    return svg.rasterise(svg.document(width, height, body, svg.icon_style(ink, badge, mark)),
                         width, height)


def toolbar(background, icon, state, skin):
    """Job list buttons (65 x 75): icon in the upper part, the lower 20 rows left to the label
    that the application draws. Hover and down light a plate behind icon and label."""
    width, height = svg.logical_size(background)
    colours = skin["toolbar"]
    size = svg.icon_size(icon)
    x, y = (width - size) // 2, 12
    plate = ""
    ink = colours["ink"]
    badge = badge_colour(skin, icon, state)
    if state == "hover":
        plate = _plate_rect(2.5, 2.5, width - 5, height - 5, 7, colours["plate_hover"])
        ink = colours["ink_hover"]
    elif state == "down":
        plate = _plate_rect(2.5, 2.5, width - 5, height - 5, 7, colours["plate_down"])
        ink = colours["ink_down"]
        x, y = x + 1, y + 1
    elif state == "disable" and "ink_disable" in colours:
        # a skin may give the disabled look as solid colours instead of a faded icon
        if colours.get("plate_disable"):
            plate = _plate_rect(2.5, 2.5, width - 5, height - 5, 7, colours["plate_disable"])
        ink, badge = colours["ink_disable"], colours["badge_disable"]
    layer = _icon_layer(width, height, icon, x, y, ink, badge, colours["mark"], plate)
    if state == "disable" and "ink_disable" not in colours:
        layer = _greyed(layer, colours["disabled_opacity"])
    return _compose(background, layer)


def player(background, icon, state, skin):
    """Player and trim buttons (48 x 48): a round plate with a glyph, every state."""
    width, height = svg.logical_size(background)
    colours = skin["player"]
    # a little above the middle: in the player window the face's lowest rows overlap the frame
    plate = _plate_circle(width / 2, height / 2 - 1, 18.5, colours["plate_" + state])
    size = svg.icon_size(icon)
    x, y = (width - size) // 2, (height - size) // 2 - 1
    if state == "down":
        x, y = x + 1, y + 1
    layer = _icon_layer(width, height, icon, x, y, colours["glyph_" + state], "#000000",
                        "#000000", plate)
    return _compose(background, layer)


def log_button(background, state, skin):
    """The main window's log button (37 x 20): a small plate with three text lines."""
    width, height = svg.logical_size(background)
    colours = skin["log"]
    plate = _plate_rect(1.5, 1.5, width - 3, height - 3, 5, colours["plate_" + state])
    shift = 1 if state == "down" else 0
    ink = colours["glyph_" + state]
    lines = "".join(
        f'<path d="M{12 + shift} {y + shift}h{length}" stroke="{ink}" stroke-width="2" '
        f'stroke-linecap="round" fill="none"/>'
        for y, length in ((6, 13), (10, 13), (14, 8)))
    layer = svg.rasterise(svg.document(width, height, plate + lines), width, height)
    return _compose(background, layer)


def page_tab(background, selected, skin):
    """The profile panel's page buttons (112 x 30): a segment whose caption the application
    centres on it; the selected one is filled with the accent tint."""
    width, height = svg.logical_size(background)
    colours = skin["tabs"]["selected" if selected else "plain"]
    # a skin may widen the plates to the whole face, less the pixel that shows the panel
    mx, my = skin["tabs"].get("margin", (6.5, 5.5))
    plate_h = height - 2 * my if "margin" in skin["tabs"] else height - 10
    plate = _plate_rect(mx, my, width - 2 * mx, plate_h, 5, colours)
    bar = colours.get("bar")
    if bar:
        # a bar under the caption that marks the selected page, unlike the focus ring's outline
        plate += (f'<rect x="{bar["inset"]}" y="{bar["y"]}" width="{width - 2 * bar["inset"]}" '
                  f'height="{bar["height"]}" rx="1" fill="{bar["fill"]}"/>')
    layer = svg.rasterise(svg.document(width, height, plate), width, height)
    return _compose(background, layer)


def preference_tab(background, icon, selected, skin):
    """The preferences dialog's page buttons (80 x 60): icon at the top, the caption's room below;
    the selected page gets a plate and the accent ink."""
    width, height = svg.logical_size(background)
    colours = skin["toolbar"]
    size = svg.icon_size(icon)
    plate = ""
    ink = colours["ink"]
    state = "normal"
    mark = colours["mark"]
    badge = None
    if selected:
        chosen = skin["preference_plate"]
        # a plate may cover only the icon, leaving the caption on the header and the edge to the
        # focus ring; it then gives the icon's own colours on it
        x, y, plate_h = chosen.get("box", (3.5, 1.5, height - 3))
        plate = _plate_rect(x, y, width - 2 * x, plate_h, 7, chosen)
        ink = chosen.get("ink", colours["ink_hover"])
        badge, mark = chosen.get("badge"), chosen.get("mark", mark)
        state = "hover"
    layer = _icon_layer(width, height, icon, (width - size) // 2, 4, ink,
                        badge or badge_colour(skin, icon, state), mark, plate)
    return _compose(background, layer)


def small_icon(icon, size, skin):
    """A transparent list image (PNG), e.g. the trimmed marker."""
    colours = skin["list"]
    tile = ""
    if colours.get("tile"):
        # a tile of its own keeps the image readable on plain and on selected rows alike
        tile = f'<rect width="{size}" height="{size}" rx="3" fill="{colours["tile"]}"/>'
    return _icon_layer(size, size, icon, 0, 0, colours["ink"], colours["accent"],
                       colours.get("mark", "#ffffff"), tile)
