"""A picture of the main window in a skin, composed from the skin's own bitmaps with the
application's painters and layout. Scaled down it is the skin chooser's "preview.gif"; at full size
(with real text) it is a quick way to judge a skin without starting the application.

The toolkit's own controls (list, drop-down lists, text boxes, slider) are only suggested.
"""

from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

from . import contrast, layout, painters

TEXT = (46, 52, 54)            # the desktop theme's usual text colour
CONTROL_BORDER = (200, 203, 207)
LIST_HEADER = (246, 246, 246)
SELECTION = (53, 132, 228)
FONT_FILES = ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",)


class Writer:
    """Draws text with a real font, or as grey bars when asked to (or when no font is found)."""

    def __init__(self, real_text):
        self.font = None
        if real_text:
            for path in FONT_FILES:
                if Path(path).exists():
                    self.font = ImageFont.truetype(path, 13)
                    break

    def extent(self, text):
        if self.font is None:
            return 7 * len(text), 16
        left, top, right, bottom = self.font.getbbox(text)
        return right, 16

    def write(self, draw, x, y, text, colour=TEXT):
        if self.font is None:
            width, _ = self.extent(text)
            draw.rectangle((x, y + 6, x + width - 1, y + 10), fill=_fade(colour))
        else:
            draw.text((x, y + 1), text, fill=colour, font=self.font)


def _fade(colour):
    return tuple((channel + 2 * 200) // 3 for channel in colour)


def _list_colours(ini, section):
    """The list's colours as the application takes them from the skin, with the theme's where the
    skin sets none."""
    keys = {key: contrast.parse_colour(value) for key, value in ini.get(section, {}).items()}
    background = keys.get("ListBackground") or (255, 255, 255)
    selection = keys.get("ListSelection") or SELECTION
    header = keys.get("HeaderBackground") or LIST_HEADER
    return {"background": background,
            "text": contrast.readable_on(background, keys.get("ListText") or TEXT),
            "selection": selection,
            "selection_text": contrast.readable_on(selection, keys.get("ListSelectionText")
                                                   or (255, 255, 255)),
            "header": header, "header_text": contrast.readable_on(header, keys.get("HeaderText")
                                                                  or TEXT),
            "group": keys.get("GroupBackground") or (240, 245, 246)}


def _caption(draw, writer, face, x, y, text, disabled=False, ini=None, up=None):
    """An image button's caption in the colour the application picks for it."""
    colour = contrast.button_label_colour(up or face)
    if disabled:
        colour = contrast.disabled_label_colour(colour, ini)
    writer.write(draw, x, y, text, colour)


def _open(folder, name):
    return Image.open(folder / name).convert("RGB")


def _native_box(draw, rect, fill=(255, 255, 255)):
    draw.rounded_rectangle((rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1),
                           radius=4, fill=fill, outline=CONTROL_BORDER)


def _native_button(draw, writer, x, y, width, height, text):
    _native_box(draw, layout.Rect(x, y, width, height), fill=(246, 245, 244))
    text_w, text_h = writer.extent(text)
    writer.write(draw, x + (width - text_w) // 2, y + (height - text_h) // 2, text)


def _job_list(folder, ini, rect, writer):
    section = ini["MediaList"]
    colours = _list_colours(ini, "MediaList")
    panel = painters.job_list(_open(folder, section["Background"]), rect.width, rect.height,
                              colours["background"])
    draw = ImageDraw.Draw(panel)
    states = {"add": "normal", "remove": "normal", "clear": "hover", "encode": "normal",
              "stop": "disable", "trim": "normal"}
    labels = {"add": "Add", "remove": "Remove", "clear": "Clear", "encode": "Encode",
              "stop": "Stop", "trim": "Trim"}
    for name, x in layout.job_list_buttons(section, rect.width).items():
        face = _open(folder, f"{name}_{states[name]}.bmp")
        panel.paste(face, (x, 1))
        text_w, text_h = writer.extent(labels[name])
        _caption(draw, writer, face, x + (face.width - text_w) // 2, 1 + face.height - text_h - 4,
                 labels[name], states[name] == "disable", ini,
                 _open(folder, f"{name}_normal.bmp"))
    # the list control, only suggested: a header row and a few jobs, the second one selected
    list_top = 78
    draw.rectangle((1, list_top, rect.width - 2, list_top + 23), fill=colours["header"])
    draw.line((1, list_top + 23, rect.width - 2, list_top + 23), fill=CONTROL_BORDER)
    columns = [("Name", 8), ("Duration", 230), ("Type", 320), ("Profile", 410), ("Status", 500)]
    for title, x in columns:
        writer.write(draw, x, list_top + 4, title, colours["header_text"])
    jobs = [("holiday-at-the-lake", "00:04:12", "mov", "iPod", "Done"),
            ("interview-take-2", "00:12:40", "avi", "iPod", "48%"),
            ("concert", "01:02:03", "mpg", "iPod", "Waiting")]
    for row, job in enumerate(jobs):
        y = list_top + 26 + row * 24
        colour = colours["text"]
        if row == 1:
            draw.rectangle((1, y - 2, rect.width - 12, y + 19), fill=colours["selection"])
            colour = colours["selection_text"]
        for (title, x), value in zip(columns, job):
            writer.write(draw, x, y, value, colour)
    return panel


def _output_panel(folder, ini, rect, writer):
    section = ini["OutputPanel"]
    panel = painters.nine_slice_clipped(_open(folder, section["Background"]), 4,
                                        rect.width, rect.height)
    draw = ImageDraw.Draw(panel)
    left, top = section["LeftMargin"], section["TopMargin"]
    spacing, right = section["HSpacing"], section["RightMargin"]
    label_w, _ = writer.extent("Destination:")
    writer.write(draw, left, top + 5, "Destination:",
                 contrast.panel_text_colour(_open(folder, section["Background"]), ini, "OutputPanel"))
    x = left + label_w + left - 2
    browse_w, open_w = 120, 80
    box_w = rect.width - x - browse_w - open_w - spacing - right
    control_h = rect.height - 2 * (top + 4)
    _native_box(draw, layout.Rect(x, top + 4, box_w, control_h))
    writer.write(draw, x + 6, top + 4 + (control_h - 16) // 2, "/home/user/Movies/Quillmark")
    _native_button(draw, writer, x + box_w + spacing, top + 4, browse_w, control_h, "Browse...")
    _native_button(draw, writer, x + box_w + spacing + browse_w + spacing, top + 4, open_w,
                   control_h, "Open")
    return panel


def _status_bar(folder, ini, rect, writer):
    background = _open(folder, ini["StatusBar"]["Background"])
    panel = painters.nine_slice_clipped(background, 4, rect.width, rect.height)
    writer.write(ImageDraw.Draw(panel), 10, 1,
                 "frame=  812 fps= 96 time=00:00:32.48 bitrate= 768.0kbits/s",
                 contrast.panel_text_colour(background, ini, "StatusBar"))
    return panel


def _profile_panel(folder, ini, rect, writer):
    background = _open(folder, ini["SideBar"]["Background"])
    panel = painters.nine_slice_clipped(background, 5, rect.width, rect.height)
    draw = ImageDraw.Draw(panel)
    caption_colour = contrast.panel_text_colour(background, ini, "SideBar")
    general = _open(folder, "general_sel.bmp")
    advance = _open(folder, "advance.bmp")
    panel.paste(general, (0, 0))
    panel.paste(advance, (rect.width - advance.width, 0))
    for text, x_tab, face in (("General", 0, general),
                              ("Advanced", rect.width - advance.width, advance)):
        text_w, text_h = writer.extent(text)
        _caption(draw, writer, face, x_tab + (advance.width - text_w) // 2,
                 (advance.height - text_h) // 2, text)
    tab_h = general.height
    rows = [(20, "Profile", "iPod  (*.mp4)"), (90, "Video quality", "768k"),
            (145, "Audio quality", "128k"), (215, "Output name", "interview-take-2")]
    for y, caption, value in rows:
        writer.write(draw, 20, y + tab_h, caption, caption_colour)
        box = layout.Rect(20, y + 20 + tab_h, rect.width - 40, 30)
        if box.y + box.height < rect.height - 5:
            _native_box(draw, box)
            writer.write(draw, box.x + 8, box.y + 7, value)
    return panel


def _player(folder, ini, rect, writer):
    section = ini["PreviewPanel"]
    panel = painters.nine_slice(_open(folder, section["Background"]), 7, rect.width, rect.height)
    draw = ImageDraw.Draw(panel)
    places = layout.player_window(section, rect.width, rect.height)
    video = places["video"]
    panel.paste(_video_frame(video.width, video.height), (video.x, video.y))
    _slider(draw, places["slider"], 0.35)
    states = {"play": "normal", "playpause": "disable", "playstop": "disable",
              "snap": "disable", "folder": "normal"}
    for name, state in states.items():
        panel.paste(_open(folder, f"{name}_{state}.bmp"), (places[name].x, places[name].y))
    return panel


def _video_frame(width, height):
    """A still of a lake at dusk, letterboxed like a wide film, to stand for the preview."""
    frame = Image.new("RGB", (width, height), (0, 0, 0))
    picture_h = width * 9 // 16
    top = (height - picture_h) // 2
    draw = ImageDraw.Draw(frame)
    for y in range(picture_h):
        t = y / picture_h
        if t < 0.55:
            sky = t / 0.55
            colour = (int(46 + 190 * sky), int(72 + 110 * sky), int(140 + 40 * sky))
        else:
            water = (t - 0.55) / 0.45
            colour = (int(70 - 40 * water), int(96 - 50 * water), int(130 - 60 * water))
        draw.line((0, top + y, width, top + y), fill=colour)
    horizon = top + int(picture_h * 0.55)
    ridge = [(0, 0), (0.18, 0.16), (0.42, 0.05), (0.63, 0.2), (1, 0.04), (1, 0)]
    draw.polygon([(width * x, horizon - picture_h * rise) for x, rise in ridge], fill=(34, 44, 58))
    sun_x, sun_y, sun_r = width * 0.74, horizon - picture_h * 0.08, picture_h * 0.07
    draw.ellipse((sun_x - sun_r, sun_y - sun_r, sun_x + sun_r, sun_y + sun_r), fill=(250, 214, 150))
    return frame


def _slider(draw, rect, position):
    middle = rect.y + rect.height // 2
    draw.rounded_rectangle((rect.x + 4, middle - 2, rect.x + rect.width - 5, middle + 1), radius=2,
                           fill=(205, 207, 211))
    knob = rect.x + 10 + int((rect.width - 20) * position)
    draw.ellipse((knob - 8, middle - 8, knob + 7, middle + 7), fill=(250, 250, 250),
                 outline=(170, 172, 176))


def main_window(folder, ini, width, height, real_text=False):
    writer = Writer(real_text)
    window = painters.tile(_open(folder, "background.bmp"), width, height)
    rects = layout.main_window(ini["Main"], width, height)
    builders = {"job list": _job_list, "output panel": _output_panel, "status bar": _status_bar,
                "profile panel": _profile_panel, "player": _player}
    for name, build in builders.items():
        rect = rects[name]
        window.paste(build(folder, ini, rect, writer), (rect.x, rect.y))
    log = rects["log button"]
    window.paste(_open(folder, "log_normal.bmp"), (log.x, log.y))
    return window


def trim_panel(folder, ini, real_text=False):
    """The trim dialog's panel with both markers set, for judging the player skin's second use."""
    writer = Writer(real_text)
    section = ini["PreviewPanel"]
    width, height = 400, 330
    panel = painters.nine_slice(_open(folder, section["Background"]), 7, width, height)
    draw = ImageDraw.Draw(panel)
    places = layout.trim_panel(section, width, height)
    video = places["video"]
    slider = places["slider"]
    begin_image = Image.open(folder / "startnode.png").convert("RGBA")
    end_image = Image.open(folder / "endnode.png").convert("RGBA")
    label_w, label_h = writer.extent("00:01:15")
    writer.write(draw, slider.x + slider.width // 2 - label_w // 2, slider.y - 5 - label_h,
                 "00:01:15", contrast.panel_text_colour(_open(folder, section["Background"]), ini,
                                                        "PreviewPanel"))
    _slider(draw, slider, 0.45)
    span = slider.width - 20
    begin_x = slider.x + 30 * span // 100
    end_x = slider.x + 70 * span // 100 + 10
    panel.paste(begin_image, (begin_x, slider.y - 5), begin_image)
    panel.paste(end_image, (end_x, slider.y - 5), end_image)
    draw.rectangle((video.x, video.y, video.x + video.width - 1, video.y + video.height - 1),
                   fill=(0, 0, 0))
    states = {"play": "hover", "playpause": "normal", "playstop": "down",
              "playprevious": "normal", "playnext": "disable"}
    for name, state in states.items():
        panel.paste(_open(folder, f"{name}_{state}.bmp"), (places[name].x, places[name].y))
    return panel


def details(folder, ini, real_text=False):
    """The smaller pieces: the preferences header with its page buttons, the comment box under the
    option grid, and the list images on list rows."""
    writer = Writer(real_text)
    sheet = Image.new("RGB", (480, 330), (246, 245, 244))
    draw = ImageDraw.Draw(sheet)
    header = _open(folder, "preferences-bg.bmp")
    sheet.paste(header, (0, 0))
    draw.line((0, 60, 480, 60), fill=(0, 0, 0))
    for index, (name, caption) in enumerate((("s_general", "General"), ("s_snap", "Snapshot"),
                                             ("s_advance", "Profiles"))):
        face = _open(folder, name + ("_sel.bmp" if index == 0 else ".bmp"))
        x = index * 85
        sheet.paste(face, (x, 0))
        text_w, text_h = writer.extent(caption)
        _caption(draw, writer, face, x + (face.width - text_w) // 2, face.height - text_h - 4,
                 caption)
    # option grid rows with expand buttons, then the drag bar and the comment box
    plus = Image.open(folder / "plus.png").convert("RGBA")
    minus = Image.open(folder / "minus.png").convert("RGBA")
    grid_top, width = 80, 338
    colours = _list_colours(ini, "SideBar")
    draw.rectangle((0, grid_top, width - 1, grid_top + 100), fill=colours["background"])
    for row, (image, title) in enumerate(((minus, "Video"), (None, "Codec"), (None, "Bit rate"),
                                          (plus, "Audio"))):
        y = grid_top + 2 + row * 22
        if image is not None:
            draw.rectangle((0, y, width - 1, y + 20), fill=colours["group"])
            sheet.paste(image, (6, y + 6), image)
        writer.write(draw, 22 if image is not None else 34, y + 2, title, colours["text"])
    dragbar = _open(folder, "dragbar.bmp")
    note = _open(folder, "notebg.bmp")
    bar_y = grid_top + 100
    for k in range(0, width, 20):
        sheet.paste(dragbar.crop((20, 0, 40, dragbar.height)), (k, bar_y))
    sheet.paste(dragbar.crop((dragbar.width // 2 - 10, 0, dragbar.width // 2 + 10, dragbar.height)),
                (width // 2 - 10, bar_y))
    for y in range(bar_y + dragbar.height, bar_y + 100, note.height):
        sheet.paste(note.crop((0, 0, width, note.height)), (0, y))
    sheet.paste((246, 245, 244), (0, bar_y + 100, 344, 330))
    writer.write(draw, 10, bar_y + dragbar.height + 5, "Bit rate")
    writer.write(draw, 10, bar_y + dragbar.height + 22, "Video bit rate in bits per second.")
    # job rows with the list images
    names = ("unchecked", "checked", "unchecked_dis", "checked_dis", "trimed")
    rows = _list_colours(ini, "MediaList")
    draw.rectangle((344, 76, 479, 76 + 24 * len(names)), fill=rows["background"])
    draw.rectangle((344, 76 + 24 * len(names), 479, 76 + 48 * len(names)), fill=rows["selection"])
    for index, name in enumerate(names):
        image = Image.open(folder / f"{name}.png").convert("RGBA")
        for row, colour in ((index, rows["text"]),
                            (index + len(names), rows["selection_text"])):
            sheet.paste(image, (350, 80 + row * 24), image)
            writer.write(draw, 372, 80 + row * 24, name, colour)
    return sheet
