"""Checks a rendered skin folder against what the application loads from it and how it paints it.

Works on the shipped files alone, so it also checks a skin that was edited by hand.
"""

import configparser
import struct
from pathlib import Path

from PIL import Image

from . import contrast, layout, painters

FOUR_STATE_SIZES = {name: layout.JOB_BUTTON
                    for name in ("add", "remove", "clear", "encode", "pause", "trim", "stop")}
FOUR_STATE_SIZES.update({name: layout.PLAYER_BUTTON for name in
                         ("play", "playpause", "playstop", "snap", "folder", "playprevious",
                          "playnext")})
FOUR_STATE_SIZES["log"] = layout.LOG_BUTTON
TWO_STATE_SIZES = {"general": layout.PAGE_TAB, "advance": layout.PAGE_TAB,
                   "s_general": layout.PREFERENCE_TAB, "s_snap": layout.PREFERENCE_TAB,
                   "s_advance": layout.PREFERENCE_TAB}
PNG_SIZES = {"checked.png": (16, 16), "unchecked.png": (16, 16), "checked_dis.png": (16, 16),
             "unchecked_dis.png": (16, 16), "trimed.png": (16, 16), "plus.png": (9, 9),
             "minus.png": (9, 9), "startnode.png": (10, 21), "endnode.png": (10, 21)}
OTHER_BMPS = ("background.bmp", "preferences-bg.bmp", "notebg.bmp", "dragbar.bmp")
PREVIEW_BOX = (240, 180)
# Pictures without a copy for scaled displays: one flat colour, as sharp pixel-doubled.
WITHOUT_DOUBLE = ("background.bmp",)

MAIN_KEYS = ("Width", "Height", "TopSpace", "BorderSpace", "MiddleSpaceX", "MiddleSpaceY",
             "BottomSpace", "OutputPanelHeight", "ProgressHeight", "StatusHeight",
             "PlayerWndWidth", "PlayerWndHeight")
PANEL_KEYS = ("Background", "BgMode", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin",
              "VSpacing", "HSpacing")
EXTRA_KEYS = {"MediaList": ("BtnExtraWidth", "ButtonSpacing"),
              "PreviewPanel": ("PlayerButtonsHSpacing", "SliderSpace", "VideoSpace")}
PANEL_BORDERS = layout.PANEL_BORDERS


def _bmp_problem(path):
    """None for an uncompressed 24-bit BMP, else what is wrong with it."""
    data = path.read_bytes()[:34]
    if len(data) < 34 or data[:2] != b"BM":
        return "is not a BMP file"
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0:
        return f"is a {bits}-bit BMP with compression {compression}, not plain 24-bit"
    return None


def _load(path, problems, kind):
    if not path.exists():
        problems.append(f"{path.name}: missing")
        return None
    if kind == "BMP":
        problem = _bmp_problem(path)
        if problem:
            problems.append(f"{path.name}: {problem}")
            return None
    try:
        image = Image.open(path)
        image.load()
    except OSError as error:
        problems.append(f"{path.name}: does not load ({error})")
        return None
    if image.format != kind:
        problems.append(f"{path.name}: is {image.format}, expected {kind}")
        return None
    return image


def _check_ini(folder, problems):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    if not parser.read(folder / "skin_imac.ini", encoding="utf-8"):
        problems.append("skin_imac.ini: missing")
        return None
    wanted = {"Main": ("Name",) + MAIN_KEYS}
    for section in PANEL_BORDERS:
        wanted[section] = PANEL_KEYS + EXTRA_KEYS.get(section, ())
    for section, keys in wanted.items():
        for key in keys:
            if not parser.has_option(section, key) or not parser.get(section, key).strip():
                problems.append(f"skin_imac.ini: [{section}] {key} missing")
    if problems:
        return None
    ini = {section: {key: (int(value) if value.lstrip("-").isdigit() else value)
                     for key, value in parser[section].items()} for section in parser.sections()}
    for section in PANEL_BORDERS:
        if ini[section]["BgMode"] != 0:
            problems.append(f"skin_imac.ini: [{section}] BgMode is not 0")
    return ini


def _uniform(image, box):
    """True when every pixel of the box has one colour."""
    return len(image.crop(box).getcolors(1 << 16) or [None, None]) == 1


def _check_tiling(name, bitmap, border, problems):
    """Corners may hold anything; each edge must repeat along its length; the centre is flat."""
    bw, bh = bitmap.size
    c = border
    if bw <= 2 * c + 10 or bh <= 2 * c + 10:
        problems.append(f"{name}: {bw} x {bh} is too small for a border of {c}")
        return
    if not _uniform(bitmap, (c, c, bw - c, bh - c)):
        problems.append(f"{name}: the centre is not flat, so it shows seams where it repeats")
    rows_ok = all(_uniform(bitmap, (c, y, bw - c, y + 1)) for y in list(range(c)) +
                  list(range(bh - c, bh)))
    columns_ok = all(_uniform(bitmap, (x, c, x + 1, bh - c)) for x in list(range(c)) +
                     list(range(bw - c, bw)))
    if not (rows_ok and columns_ok):
        problems.append(f"{name}: an edge changes along its length, so it shows seams")


def _check_faces(folder, name, states, background, problems):
    """Faces are copied without a mask: their outermost pixels must be the background behind them,
    and their states must differ from each other."""
    images = []
    for state in states:
        image = Image.open(folder / f"{name}{state}.bmp").convert("RGB")
        images.append(image)
        w, h = image.size
        for box in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)):
            if list(image.crop(box).getdata()) != list(background.crop(box).getdata()):
                problems.append(f"{name}{state}.bmp: its edge does not match the panel behind it")
                break
    for index, image in enumerate(images):
        for other in images[index + 1:]:
            if image.tobytes() == other.tobytes():
                problems.append(f"{name}: two of its states are the same picture")
                return


def double_name(name):
    """The name of a picture's copy for scaled displays: "<stem>@2x.<ext>"."""
    stem, dot, extension = name.rpartition(".")
    return f"{stem}@2x{dot}{extension}"


def _check_doubles(folder, ini, problems):
    """Every picture of the skin but WITHOUT_DOUBLE has its copy at exactly twice its size, of the
    same kind; a panel's copy tiles with twice the painter's border."""
    names = {ini[section]["Background"]: PANEL_BORDERS[section] for section in PANEL_BORDERS}
    names.update({name: None for name in OTHER_BMPS + tuple(PNG_SIZES) + ("preview.gif",)})
    names.update({f"{name}{state}.bmp": None for name in FOUR_STATE_SIZES
                  for state in ("_normal", "_hover", "_down", "_disable")})
    names.update({f"{name}{state}.bmp": None for name in TWO_STATE_SIZES for state in ("", "_sel")})
    for name, border in names.items():
        if name in WITHOUT_DOUBLE:
            continue
        kind = {"png": "PNG", "gif": "GIF"}.get(name.rpartition(".")[2], "BMP")
        single = Image.open(folder / name)
        double = _load(folder / double_name(name), problems, kind)
        if double is None:
            continue
        wanted = (2 * single.width, 2 * single.height)
        if double.size != wanted:
            problems.append(f"{double_name(name)}: {double.size}, expected {wanted} (twice {name})")
        elif kind == "PNG" and "A" not in double.getbands():
            problems.append(f"{double_name(name)}: {double.mode}, expected alpha as {name}")
        elif border:
            _check_tiling(double_name(name), double.convert("RGB"), 2 * border, problems)


def check_skin(folder):
    folder = Path(folder)
    problems = []
    ini = _check_ini(folder, problems)
    if ini is None:
        return [f"{folder.name}: {problem}" for problem in problems]

    panels = {}
    for section, border in PANEL_BORDERS.items():
        bitmap = _load(folder / ini[section]["Background"], problems, "BMP")
        if bitmap is None:
            continue
        panels[section] = bitmap.convert("RGB")
        if border:
            _check_tiling(ini[section]["Background"], panels[section], border, problems)
    for name in OTHER_BMPS:
        _load(folder / name, problems, "BMP")
    for name, (w, h) in FOUR_STATE_SIZES.items():
        for state in ("_normal", "_hover", "_down", "_disable"):
            image = _load(folder / f"{name}{state}.bmp", problems, "BMP")
            if image is not None and image.size != (w, h):
                problems.append(f"{name}{state}.bmp: {image.size}, expected {(w, h)}")
    for name, (w, h) in TWO_STATE_SIZES.items():
        for state in ("", "_sel"):
            image = _load(folder / f"{name}{state}.bmp", problems, "BMP")
            if image is not None and image.size != (w, h):
                problems.append(f"{name}{state}.bmp: {image.size}, expected {(w, h)}")
    for name, size in PNG_SIZES.items():
        image = _load(folder / name, problems, "PNG")
        if image is not None and (image.size != size or "A" not in image.getbands()):
            problems.append(f"{name}: {image.size} {image.mode}, expected {size} with alpha")
    preview = _load(folder / "preview.gif", problems, "GIF")
    if preview is not None and (preview.width > PREVIEW_BOX[0] or preview.height > PREVIEW_BOX[1]):
        problems.append(f"preview.gif: {preview.size} does not fit the chooser's {PREVIEW_BOX}")
    dragbar = _load(folder / "dragbar.bmp", problems, "BMP")
    if dragbar is not None and dragbar.width < 100:
        problems.append("dragbar.bmp: narrower than 100, so its grip slice overlaps its bar slice")
    if not problems:
        _check_doubles(folder, ini, problems)
    if problems:
        return [f"{folder.name}: {problem}" for problem in problems]

    # each button over the place it sits on, as the application paints that place
    strip = panels["MediaList"]
    strip_name = ini["MediaList"]["Background"]
    if strip.height != 78:
        problems.append(f"{strip_name}: {strip.height} high, but the list starts at 78")
    elif not all(_uniform(strip, (3, y, strip.width - 3, y + 1)) for y in range(strip.height)):
        problems.append(f"{strip_name}: its middle columns differ, so they show seams where they "
                        "repeat")
    job_list = painters.job_list(strip, 400, 120)
    for name in ("add", "remove", "clear", "encode", "pause", "trim", "stop"):
        _check_faces(folder, name, ("_normal", "_hover", "_down", "_disable"),
                     job_list.crop((100, 1, 165, 76)), problems)
    main = ini["Main"]
    player_size = (main["PlayerWndWidth"], main["PlayerWndHeight"])
    places = ((player_size, layout.player_window(ini["PreviewPanel"], *player_size)["play"]),
              ((400, 330), layout.trim_panel(ini["PreviewPanel"])["play"]))
    for (width, height), place in places:
        player = painters.nine_slice(panels["PreviewPanel"], 7, width, height)
        background = player.crop((place.x, place.y, place.x + 48, place.y + 48))
        for name in ("play", "playpause", "playstop", "snap", "folder", "playprevious", "playnext"):
            _check_faces(folder, name, ("_normal", "_hover", "_down", "_disable"), background,
                         problems)
    backdrop = Image.open(folder / "background.bmp").convert("RGB").crop((0, 0) + layout.LOG_BUTTON)
    _check_faces(folder, "log", ("_normal", "_hover", "_down", "_disable"), backdrop, problems)
    sidebar = painters.nine_slice_clipped(panels["SideBar"], 5, 340, 300)
    _check_faces(folder, "general", ("", "_sel"), sidebar.crop((0, 0, 112, 30)), problems)
    _check_faces(folder, "advance", ("", "_sel"), sidebar.crop((228, 0, 340, 30)), problems)
    header = Image.open(folder / "preferences-bg.bmp").convert("RGB")
    for name in ("s_general", "s_snap", "s_advance"):
        for x in (0, 85, 170):
            _check_faces(folder, name, ("", "_sel"), header.crop((x, 0, x + 80, 60)), problems)
    return [f"{folder.name}: {problem}" for problem in dict.fromkeys(problems)]


# Contrast: every text and icon against what it is drawn on, as the application draws it.

# Where the icon sits on each face (x, y, size) in its up state; the down state moves it one pixel
# right and down.
ICON_BOXES = {"job": (16, 12, 32), "player": (12, 11, 24), "log": (10, 4, 18), "preference": (24, 4, 32)}
# The middle of the caption's room on faces that carry one: the application centres captions, so
# the plate's outline at the face's edges is never behind them.
CAPTION_BOXES = {"job": (8, 55, 57, 71), "preference": (6, 40, 74, 56), "page": (20, 8, 92, 22)}
JOB_BUTTONS = ("add", "remove", "clear", "encode", "pause", "trim", "stop")
PLAYER_BUTTONS = ("play", "playpause", "playstop", "snap", "folder", "playprevious", "playnext")
MIN_PIXELS = 8  # fewer pixels of one colour are the edges of a shape, not its colour


def _colours(image, box):
    """The colours of a box of an image that cover at least MIN_PIXELS pixels, commonest first."""
    counted = image.convert("RGB").crop(box).getcolors(1 << 16) or []
    return [colour for count, colour in sorted(counted, reverse=True) if count >= MIN_PIXELS]


def _icon_ratio(face, kind, down):
    """The contrast of an icon's strongest colour against its plate (the commonest colour around
    it); 1 when the icon has no colour of its own."""
    x, y, size = ICON_BOXES[kind]
    if down:
        x, y = x + 1, y + 1
    colours = _colours(face, (x, y, x + size, y + size))
    if not colours:
        return 1.0
    plate = colours[0]
    return max([contrast.ratio(plate, colour) for colour in colours[1:]], default=1.0)


def _caption_ratio(face, kind, text):
    """The contrast of a caption colour against the weakest colour of the caption's room."""
    return min(contrast.ratio(text, colour) for colour in _colours(face, CAPTION_BOXES[kind]))


def _edge_colour(face):
    """The commonest colour of a face's outer 3 pixels, where the focus ring is drawn."""
    rgb = face.convert("RGB")
    w, h = rgb.size
    pixels = [rgb.getpixel((x, y)) for x in range(w) for y in range(h)
              if min(x, y, w - 1 - x, h - 1 - y) < 3]
    return max(set(pixels), key=pixels.count)


def contrast_figures(folder):
    """(category, item, ratio, resting) for every text and icon of the skin in folder. Categories
    ending in "disabled" hold the disabled looks; resting is true for what shows while nothing
    is pointed at, held down, disabled or focused."""
    folder = Path(folder)
    ini = _check_ini(folder, [])
    if ini is None:
        return []
    open_rgb = lambda name: Image.open(folder / name).convert("RGB")  # noqa: E731
    figures = []

    def four_state(name, kind, caption):
        faces = {state: open_rgb(f"{name}_{state}.bmp")
                 for state in ("normal", "hover", "down", "disable")}
        label = contrast.button_label_colour(faces["normal"])
        for state, face in faces.items():
            disabled = state == "disable"
            resting = state == "normal"
            figures.append(("icons, disabled" if disabled else "icons", f"{name}_{state}",
                            _icon_ratio(face, kind, state == "down"), resting))
            if caption:
                text = contrast.disabled_label_colour(label, ini) if disabled else label
                figures.append(("captions, disabled" if disabled else "captions",
                                f"{name}_{state}", _caption_ratio(face, kind, text), resting))

    def two_state(name, kind, icon):
        plain, selected = open_rgb(f"{name}.bmp"), open_rgb(f"{name}_sel.bmp")
        plain_label = contrast.button_label_colour(plain)
        # a page that is not shown: its caption colour comes from the plain face and is also drawn
        # on the selected face while the button is held down
        for item, face, label in ((name, plain, plain_label),
                                  (f"{name}_sel (held)", selected, plain_label),
                                  (f"{name}_sel", selected, contrast.button_label_colour(selected))):
            resting = "held" not in item
            figures.append(("captions", item, _caption_ratio(face, kind, label), resting))
            if icon and resting:
                figures.append(("icons", item, _icon_ratio(face, kind, False), True))

    for name in JOB_BUTTONS:
        four_state(name, "job", True)
    for name in PLAYER_BUTTONS:
        four_state(name, "player", False)
    four_state("log", "log", False)
    for name in ("s_general", "s_snap", "s_advance"):
        two_state(name, "preference", True)
    for name in ("general", "advance"):
        two_state(name, "page", False)

    # texts that panels draw on their own backgrounds
    def centre(name):
        image = open_rgb(name)
        return image.getpixel((image.width // 2, image.height // 2))
    # the output panel's and status bar's own texts, the profile panel's captions and the trim
    # panel's time, each in its section's text colour
    for section, what in (("OutputPanel", "OutputPanel"), ("StatusBar", "StatusBar"), ("SideBar", "SideBar"),
                          ("PreviewPanel", "trim panel time")):
        background = ini[section]["Background"]
        figures.append(("panel texts", what,
                        contrast.ratio(contrast.panel_text_colour(open_rgb(background), ini, section),
                                       centre(background)), True))
    figures.append(("panel texts", "comment box (black)",
                    contrast.ratio(contrast.BLACK, centre("notebg.bmp")), True))

    # the lists' colour keys, against what each is drawn on
    for section in ("MediaList", "SideBar"):
        keys = {key: contrast.parse_colour(value) for key, value in ini.get(section, {}).items()}
        pairs = [("ListText", "ListBackground"), ("ListSelectionText", "ListSelection"),
                 ("HeaderText", "HeaderBackground")]
        if section == "SideBar":
            pairs += [("ListText", "GroupBackground"), ("ListText", "LockedBackground")]
        for text, background in pairs:
            if keys.get(text) and keys.get(background):
                figures.append(("list colours", f"[{section}] {text} on {background}",
                                contrast.ratio(keys[text], keys[background]), True))
        # without the focus a selected row is dimmer, darker on a dark list and lighter on a light
        if keys.get("ListSelectionText") and keys.get("ListSelection"):
            for row in ("ListBackground", "LockedBackground"):
                if not keys.get(row):
                    continue
                dim = contrast.change_lightness(keys["ListSelection"],
                                                115 if contrast.is_light(keys[row]) else 80)
                figures.append(("list colours", f"[{section}] ListSelectionText on unfocused "
                                f"selection over {row}",
                                contrast.ratio(keys["ListSelectionText"], dim), False))

    # the focus ring, against the edges of every button face it is drawn over
    focus = contrast.parse_colour(ini["Main"].get("FocusColour", ""))
    if focus:
        figures.append(("focus ring", "FocusColour on background.bmp",
                        contrast.ratio(focus, open_rgb("background.bmp").getpixel((0, 0))), False))
        faces = [f"{name}_normal.bmp" for name in JOB_BUTTONS + PLAYER_BUTTONS + ("log",)]
        faces += [f"{name}{state}.bmp" for name in ("general", "advance", "s_general", "s_snap",
                                                     "s_advance") for state in ("", "_sel")]
        for name in faces:
            figures.append(("focus ring", f"FocusColour on {name}",
                            contrast.ratio(focus, _edge_colour(open_rgb(name))), False))
    return figures
