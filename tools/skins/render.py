"""Renders every bitmap of Quillmark's shipped skins from the vector sources in this folder.

    render.py [--skin NAME] [--mock FOLDER]    render (all skins, or one)
    render.py --check                          check the rendered skins, render nothing; this
                                               includes the contrast of every text and icon

Sources: icons/*.svg (one icon set shared by all skins) and <skin>/skin.json (the skin's
colours and frame styles). Output: resources/skin/<skin>/, next to the skin's hand-written
skin_imac.ini, whose metrics the bitmaps are drawn for. Rendering is deterministic: the same
sources give byte-identical files.

Every picture but the flat backdrop is rendered twice: at its own size and, for scaled displays,
drawn again from the vectors (the chooser's preview: scaled down less far) at twice the pixel size
under the name
"<name>@2x.<ext>" beside it (e.g. add_normal@2x.bmp). The application uses the second one where a
window's content is scaled and the file is there; a skin without them keeps its 1x pictures.
"""

import argparse
import configparser
import json
import sys
from pathlib import Path

from PIL import Image

from skinlib import backgrounds, faces, layout, mock, painters, smallimages, svg

TOOLS_FOLDER = Path(__file__).resolve().parent
SKIN_LIBRARY = TOOLS_FOLDER.parent.parent / "resources" / "skin"
SKINS = ("default", "graphite", "highcontrast")

JOB_LIST_BUTTONS = ("add", "remove", "clear", "encode", "pause", "trim", "stop")
PLAYER_BUTTONS = ("play", "playpause", "playstop", "snap", "folder", "playprevious", "playnext")
PREFERENCE_TABS = ("s_general", "s_snap", "s_advance")
PANEL_STYLES = {"SideBar": "sidebar", "OutputPanel": "output", "StatusBar": "status",
                "PreviewPanel": "player_panel"}
PREVIEW_SIZE = (216, 150)      # fits the chooser's 240 x 180 preview box, window proportions
PROFILE_PANEL_SAMPLE = (340, 375)  # any size will do: the page buttons cover only its corners


def read_ini(folder):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(folder / "skin_imac.ini", encoding="utf-8")
    return {section: {key: (int(value) if value.lstrip("-").isdigit() else value)
                      for key, value in parser[section].items()}
            for section in parser.sections()}


def picture_path(folder, name):
    """Where the picture `name` of the pass being rendered goes: "<stem>@2x<ext>" at scale 2."""
    if svg.SCALE == 1:
        return folder / name
    stem, dot, extension = name.rpartition(".")
    return folder / f"{stem}@{svg.SCALE}x{dot}{extension}"


def save_bmp(image, folder, name):
    image.convert("RGB").save(picture_path(folder, name), "BMP")


def save_png(image, folder, name):
    image.save(picture_path(folder, name), "PNG")


def scaled(*numbers):
    """Logical coordinates in the pixels of the pass being rendered."""
    return tuple(number * svg.SCALE for number in numbers)


def render_backgrounds(skin, ini, folder):
    """Writes the background bitmaps; returns them by name for the button faces."""
    backdrop = skin["backdrop"]
    drawn = {"backdrop": backgrounds.flat(backgrounds.BACKDROP_SIZE, backdrop),
             "TitleBar": backgrounds.flat(backgrounds.TITLEBAR_SIZE, backdrop),
             "MediaList": backgrounds.job_list_strip(skin["strip"], backdrop),
             "header": backgrounds.header(skin["header"])}
    for section, style in PANEL_STYLES.items():
        border = layout.PANEL_BORDERS[section]
        # the player's buttons reach 5 rows into its frame, so its frame stays 2 rings deep
        max_rings = 2 if section == "PreviewPanel" else border - 1
        drawn[section] = backgrounds.panel(skin[style], backdrop, border, max_rings)
    for section in ("TitleBar", "MediaList") + tuple(PANEL_STYLES):
        save_bmp(drawn[section], folder, ini[section]["Background"])
    if svg.SCALE == 1:
        # one flat colour however it is painted: a sharper copy would only be four times the size
        save_bmp(drawn["backdrop"], folder, "background.bmp")
    save_bmp(drawn["header"], folder, "preferences-bg.bmp")
    save_bmp(backgrounds.flat(backgrounds.NOTE_SIZE, skin["note"]), folder, "notebg.bmp")
    save_bmp(backgrounds.drag_bar(skin["dragbar"]), folder, "dragbar.bmp")
    return drawn


def render_buttons(skin, ini, folder, drawn):
    """Writes every button face over the background of the place where it sits."""
    job_w, job_h = layout.JOB_BUTTON
    job_list = painters.job_list(drawn["MediaList"], *scaled(4 * job_w, 2 * job_h),
                                 scale=svg.SCALE)
    behind = job_list.crop(scaled(job_w, 1, 2 * job_w, 1 + job_h))   # buttons sit at y 1
    for button in JOB_LIST_BUTTONS:
        for state in faces.FOUR_STATES:
            save_bmp(faces.toolbar(behind, button, state, skin), folder, f"{button}_{state}.bmp")

    player_w, player_h = ini["Main"]["PlayerWndWidth"], ini["Main"]["PlayerWndHeight"]
    player = painters.nine_slice(drawn["PreviewPanel"],
                                 *scaled(layout.PANEL_BORDERS["PreviewPanel"], player_w, player_h))
    play = layout.player_window(ini["PreviewPanel"], player_w, player_h)["play"]
    behind = player.crop(scaled(play.x, play.y, play.x + play.width, play.y + play.height))
    for button in PLAYER_BUTTONS:
        for state in faces.FOUR_STATES:
            save_bmp(faces.player(behind, button, state, skin), folder, f"{button}_{state}.bmp")

    behind = drawn["backdrop"].crop(scaled(0, 0, *layout.LOG_BUTTON))
    for state in faces.FOUR_STATES:
        save_bmp(faces.log_button(behind, state, skin), folder, f"log_{state}.bmp")

    profile_panel = painters.nine_slice_clipped(
        drawn["SideBar"], *scaled(layout.PANEL_BORDERS["SideBar"], *PROFILE_PANEL_SAMPLE),
        scale=svg.SCALE)
    tab_w, tab_h = layout.PAGE_TAB
    for tab, x in (("general", 0), ("advance", PROFILE_PANEL_SAMPLE[0] - tab_w)):
        behind = profile_panel.crop(scaled(x, 0, x + tab_w, tab_h))
        save_bmp(faces.page_tab(behind, False, skin), folder, f"{tab}.bmp")
        save_bmp(faces.page_tab(behind, True, skin), folder, f"{tab}_sel.bmp")

    behind = drawn["header"].crop(scaled(0, 0, *layout.PREFERENCE_TAB))
    for tab in PREFERENCE_TABS:
        save_bmp(faces.preference_tab(behind, tab, False, skin), folder, f"{tab}.bmp")
        save_bmp(faces.preference_tab(behind, tab, True, skin), folder, f"{tab}_sel.bmp")


def render_small_images(skin, folder):
    for checked in (False, True):
        for disabled in (False, True):
            name = ("checked" if checked else "unchecked") + ("_dis" if disabled else "") + ".png"
            save_png(smallimages.checkbox(checked, disabled, skin), folder, name)
    save_png(faces.small_icon("trimed", smallimages.LIST_IMAGE_SIZE, skin), folder, "trimed.png")
    save_png(smallimages.expander(False, skin), folder, "plus.png")
    save_png(smallimages.expander(True, skin), folder, "minus.png")
    save_png(smallimages.trim_marker(True, skin), folder, "startnode.png")
    save_png(smallimages.trim_marker(False, skin), folder, "endnode.png")


def render_skin(name, mock_folder=None):
    folder = SKIN_LIBRARY / name
    skin = json.loads((TOOLS_FOLDER / name / "skin.json").read_text(encoding="utf-8"))
    ini = read_ini(folder)
    for scale in (2, 1):
        svg.SCALE = scale
        drawn = render_backgrounds(skin, ini, folder)
        render_buttons(skin, ini, folder, drawn)
        render_small_images(skin, folder)

    # the chooser's preview: the main window at the skin's size, scaled down, and less far down
    # for scaled displays
    width, height = ini["Main"]["Width"], ini["Main"]["Height"]
    window = mock.main_window(folder, ini, width, height)
    for scale in (1, 2):
        svg.SCALE = scale
        size = scaled(*PREVIEW_SIZE)
        window.resize(size, Image.LANCZOS).quantize(
            colors=255, method=Image.MEDIANCUT, dither=Image.NONE).save(
            picture_path(folder, "preview.gif"), "GIF")
    svg.SCALE = 1
    if mock_folder is not None:
        mock_folder.mkdir(parents=True, exist_ok=True)
        mock.main_window(folder, ini, width, height, real_text=True).save(
            mock_folder / f"{name}-window.png")
        mock.trim_panel(folder, ini, real_text=True).save(mock_folder / f"{name}-trim.png")
        mock.details(folder, ini, real_text=True).save(mock_folder / f"{name}-details.png")


# Every text and icon of every skin reads at least this well at rest (not hovered, held, disabled
# or focused); a skin's "contrast" in its skin.json raises the floor and holds every look to it.
CONTRAST_FLOOR = 4.5


def check_contrast(name, figures):
    """Prints the weakest contrast of each category; returns the figures under the skin's floor."""
    skin = json.loads((TOOLS_FOLDER / name / "skin.json").read_text(encoding="utf-8"))
    floor = skin.get("contrast")
    print(f"{name}: weakest contrast per kind (floor {floor or CONTRAST_FLOOR}:1"
          f"{'' if floor else ' at rest; other looks only reported'})")
    weakest = {}
    for category, item, ratio, _ in figures:
        if category not in weakest or ratio < weakest[category][1]:
            weakest[category] = (item, ratio)
    for category, (item, ratio) in weakest.items():
        print(f"  {category:20} {ratio:5.2f}:1  {item}")
    problems = []
    for _, item, ratio, resting in figures:
        wanted = floor or (CONTRAST_FLOOR if resting else None)
        if wanted and ratio < wanted:
            problems.append(f"{name}: {item}: contrast {ratio:.2f}:1, under {wanted}:1")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Render Quillmark's skins from their sources.")
    parser.add_argument("--skin", choices=SKINS, help="render only this skin")
    parser.add_argument("--mock", type=Path, metavar="FOLDER",
                        help="also write full-size pictures of the skinned windows there")
    parser.add_argument("--check", action="store_true", help="check the rendered skins only")
    arguments = parser.parse_args()
    skins = (arguments.skin,) if arguments.skin else SKINS
    if arguments.check:
        from skinlib import check
        problems = [problem for skin in skins for problem in check.check_skin(SKIN_LIBRARY / skin)]
        if not problems:
            for skin in skins:
                problems += check_contrast(skin, check.contrast_figures(SKIN_LIBRARY / skin))
        for problem in problems:
            print(problem)
        print(f"{len(problems)} problem(s) in {', '.join(skins)}")
        return 1 if problems else 0
    for skin in skins:
        render_skin(skin, arguments.mock)
        print(f"rendered {SKIN_LIBRARY / skin}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
