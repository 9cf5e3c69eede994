"""Contrast as the web's accessibility rules measure it, and the application's own rules for the
colour of the texts it draws on skin bitmaps, so that the checks and the mock pictures use the
colours the application will actually use."""

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
# A panel's text colour when its section names none (a skin older than the TextColour key).
PANEL_TEXT_DEFAULT = (20, 20, 20)


def parse_colour(text):
    """"#RRGGBB" or "R,G,B" (the INI forms) as a tuple, or None."""
    text = str(text).strip()
    try:
        if text.startswith("#") and len(text) == 7:
            return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
        parts = [int(part) for part in text.split(",")]
    except ValueError:
        return None
    return tuple(parts) if len(parts) == 3 and all(0 <= p <= 255 for p in parts) else None


def luminance(colour):
    def channel(value):
        c = value / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour[:3]
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def readable_on(background, preferred):
    """The list's rule: the skin's text colour when it reaches 4.5:1, else black or white."""
    if preferred is not None and ratio(background, preferred) >= 4.5:
        return preferred
    return BLACK if ratio(background, BLACK) >= ratio(background, WHITE) else WHITE


def change_lightness(colour, amount):
    """The toolkit's lightness change: below 100 towards black, above towards white."""
    amount = max(0, min(200, amount))
    if amount == 100:
        return tuple(colour)
    if amount < 100:
        alpha, target = amount / 100, 0
    else:
        alpha, target = 1 - (amount - 100) / 100, 255
    return tuple(max(0, min(255, round(c * alpha + target * (1 - alpha)))) for c in colour)


def _grey_level(colour):
    r, g, b = colour[:3]
    return 0.299 * r + 0.587 * g + 0.114 * b


def is_light(colour):
    """The toolkit's own light/dark test (its GetLuminance above one half)."""
    return _grey_level(colour) > 127.5


def button_label_colour(face):
    """An image button's caption colour: white on a dark lower third of its up face, else near
    black (the lower third is where captions go)."""
    rgb = face.convert("RGB")
    top = rgb.height * 2 // 3
    pixels = list(rgb.crop((0, top, rgb.width, rgb.height)).getdata())
    mean = sum(_grey_level(p) for p in pixels) / len(pixels) if pixels else 255
    return WHITE if mean < 128 else (30, 30, 30)


def disabled_label_colour(label, ini):
    """A disabled button's caption: the skin's DisabledLabelColour, else the caption colour moved
    away from its background."""
    chosen = parse_colour(ini.get("Main", {}).get("DisabledLabelColour", ""))
    if chosen is not None:
        return chosen
    return change_lightness(label, 60 if is_light(label) else 160)


def panel_text_colour(background, ini, section):
    """The colour of a skinned panel's texts: the section's TextColour, else near black, moved to
    black or white where it would not read on the middle of the panel's background."""
    rgb = background.convert("RGB")
    surface = rgb.getpixel((rgb.width // 2, rgb.height // 2))
    chosen = parse_colour(ini.get(section, {}).get("TextColour", "")) or PANEL_TEXT_DEFAULT
    return readable_on(surface, chosen)
