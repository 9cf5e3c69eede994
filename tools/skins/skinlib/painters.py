"""The application's background painters, redone on images.

The generator uses them to cut the backgrounds of button faces out of the panel a button sits on
(faces are copied without a mask, so they must carry that background themselves), and to compose
the skin chooser's preview picture. They follow the painters of the skinned panels exactly, so a
bitmap that looks right here tiles the same way in the application.

Sizes are in the bitmap's own pixels; for a bitmap of a scaled display (scale 2) the caller gives
borders and sizes times the scale, and the painters' fixed numbers are scaled here, as the
application paints such a bitmap in logical coordinates.
"""

from PIL import Image


def tile(bitmap, width, height):
    """Border 0: the whole bitmap tiled from the top-left corner."""
    out = Image.new("RGB", (width, height))
    for y in range(0, height, bitmap.height):
        for x in range(0, width, bitmap.width):
            out.paste(bitmap, (x, y))
    return out


def _centre_strips(out, bitmap, border):
    bw, bh = bitmap.size
    cw, ch = bw - 2 * border, bh - 2 * border
    centre = bitmap.crop((border, border, border + cw, border + ch))
    strip = Image.new("RGB", (cw, out.height))
    for y in range(0, out.height, ch):
        strip.paste(centre, (0, y))
    for x in range(0, out.width, cw):
        out.paste(strip, (x, 0))


def _corners(out, bitmap, border):
    bw, bh = bitmap.size
    width, height = out.size
    c = border
    out.paste(bitmap.crop((0, 0, c, c)), (0, 0))
    out.paste(bitmap.crop((bw - c, 0, bw, c)), (width - c, 0))
    out.paste(bitmap.crop((0, bh - c, c, bh)), (0, height - c))
    out.paste(bitmap.crop((bw - c, bh - c, bw, bh)), (width - c, height - c))


def nine_slice(bitmap, border, width, height):
    """The plain nine-slice painter (player window and trim panel)."""
    if border == 0:
        return tile(bitmap, width, height)
    bw, bh = bitmap.size
    c = border
    cw, ch = bw - 2 * c, bh - 2 * c
    out = Image.new("RGB", (width, height))
    _centre_strips(out, bitmap, c)
    top = bitmap.crop((c, 0, c + cw, c))
    bottom = bitmap.crop((c, bh - c, c + cw, bh))
    for x in range(c, width, cw):
        out.paste(top, (x, 0))
        out.paste(bottom, (x, height - c))
    left = bitmap.crop((0, c, c, c + ch))
    right = bitmap.crop((bw - c, c, bw, c + ch))
    for y in range(c, height, ch):
        out.paste(left, (0, y))
        out.paste(right, (width - c, y))
    _corners(out, bitmap, c)
    return out


def nine_slice_clipped(bitmap, border, width, height, scale=1):
    """The clipped variant (profile panel, output panel, status bar): pieces of the bitmap's size
    less 10, the last piece of every run cut at the inner edge of the frame."""
    bw, bh = bitmap.size
    c = border
    piece_w, piece_h = bw - 10 * scale, bh - 10 * scale
    out = Image.new("RGB", (width, height))
    _centre_strips(out, bitmap, c)
    _corners(out, bitmap, c)
    for x in range(c, width - c, piece_w):
        w = min(piece_w, width - c - x)
        out.paste(bitmap.crop((c, 0, c + w, c)), (x, 0))
        out.paste(bitmap.crop((c, bh - c, c + w, bh)), (x, height - c))
    for y in range(c, height - c, piece_h):
        h = min(piece_h, height - c - y)
        out.paste(bitmap.crop((0, c, c, c + h)), (0, y))
        out.paste(bitmap.crop((bw - c, c, bw, c + h)), (width - c, y))
    for y in range(c, height - c, piece_h):
        for x in range(c, width - c, piece_w):
            w = min(piece_w, width - c - x)
            h = min(piece_h, height - c - y)
            out.paste(bitmap.crop((c, c, c + w, c + h)), (x, y))
    return out


def job_list(bitmap, width, height, fill=(255, 255, 255), scale=1):
    """The job list window: a grey outline filled with the brush, then the bitmap as a strip across
    the top (first 3 columns, middle tiled, last 3 columns)."""
    out = Image.new("RGB", (width, height), fill)
    outline = (190, 190, 190)
    line = scale
    for x in range(width):
        for y in list(range(line)) + list(range(height - line, height)):
            out.putpixel((x, y), outline)
    for y in range(height):
        for x in list(range(line)) + list(range(width - line, width)):
            out.putpixel((x, y), outline)
    bw, bh = bitmap.size
    edge = 3 * scale
    middle = bitmap.crop((edge, 0, bw - edge, bh))
    for x in range(edge, width - edge, bw - 2 * edge):
        out.paste(middle, (x, 0))
    out.paste(bitmap.crop((0, 0, edge, bh)), (0, 0))
    out.paste(bitmap.crop((bw - edge, 0, bw, bh)), (width - edge, 0))
    return out
