"""Where the main window puts its panels for a client size, from a skin's "Main" metrics, and where
the panels put their buttons. Used for the preview picture and for checking a skin's numbers."""

from dataclasses import dataclass

LOG_BUTTON = (37, 20)
JOB_BUTTON = (65, 75)
PLAYER_BUTTON = (48, 48)
PAGE_TAB = (112, 30)
PREFERENCE_TAB = (80, 60)

# Corner size of each panel's background painter; 0 tiles the whole bitmap, None is the job
# list's own strip painter.
PANEL_BORDERS = {"TitleBar": 0, "MediaList": None, "SideBar": 5, "OutputPanel": 4,
                 "StatusBar": 4, "PreviewPanel": 7}


@dataclass
class Rect:
    x: int
    y: int
    width: int
    height: int

    def __str__(self):
        return f"({self.x}, {self.y}) {self.width} x {self.height}"


def main_window(metrics, width, height, gauge_shown=False):
    """The panels' rectangles for a client area of width x height."""
    top = metrics["TopSpace"]
    middle_x = metrics["MiddleSpaceX"]
    middle_y = metrics["MiddleSpaceY"]
    border = metrics["BorderSpace"]
    bottom = metrics["BottomSpace"]
    status_h = metrics["StatusHeight"]
    output_h = metrics["OutputPanelHeight"]
    progress_h = metrics["ProgressHeight"]
    player_h = metrics["PlayerWndHeight"]
    player_w = metrics["PlayerWndWidth"]
    left_w = width - player_w - middle_x - 2 * border
    progress = progress_h if gauge_shown else 0
    log_w, log_h = LOG_BUTTON
    rects = {
        "job list": Rect(border, top, left_w,
                         height - output_h - bottom - status_h - progress - top),
        "output panel": Rect(border, height - output_h - bottom - status_h - progress,
                             left_w, output_h),
        "status bar": Rect(border, height + middle_y - bottom - status_h,
                           width - border - player_w - log_w - middle_x - 23, status_h),
        "log button": Rect(width - player_w - border - middle_x - log_w,
                           height + middle_y - bottom - status_h, log_w, log_h),
        "profile panel": Rect(width - player_w - border, top, player_w,
                              height - player_h - middle_y - bottom - top),
        "player": Rect(width - player_w - border, height - player_h - bottom, player_w, player_h),
    }
    if gauge_shown:
        rects["progress gauge"] = Rect(border, height + middle_y - bottom - status_h - progress_h,
                                       left_w, progress_h - middle_y)
    return rects


def job_list_buttons(section, width):
    """x of each job list button, in the job list window's own coordinates (all at y 1)."""
    left, right, spacing = section["LeftMargin"], section["RightMargin"], section["ButtonSpacing"]
    button_w = JOB_BUTTON[0] + section["BtnExtraWidth"]
    add = left
    remove = add + button_w + spacing
    clear = remove + button_w + spacing
    trim = width - right - button_w
    stop = width - right - 2 * button_w - spacing
    encode = stop - button_w - spacing
    return {"add": add, "remove": remove, "clear": clear, "encode": encode, "stop": stop,
            "trim": trim}


def player_window(section, width, height):
    """The player window's children, in its own coordinates."""
    spacing = section["PlayerButtonsHSpacing"]
    slider_space = section["SliderSpace"]
    video_space = section["VideoSpace"]
    bw, bh = PLAYER_BUTTON
    row_y = height - bh - 10 + 8
    return {
        "video": Rect(10, 15, width - 20,
                      height - 20 - bh - video_space - slider_space - spacing - 21),
        "slider": Rect(10, row_y - spacing - slider_space - 21, width - 20, 16),
        "play": Rect(10, row_y, bw, bh),
        "playpause": Rect(10 + bw + spacing, row_y, bw, bh),
        "playstop": Rect(10 + 2 * (bw + spacing), row_y, bw, bh),
        "snap": Rect(width - 2 * bw - 10, row_y, bw, bh),
        "folder": Rect(width - bw - 10, row_y, bw, bh),
    }


def trim_panel(section, width=400, height=330):
    """The trim dialog's panel (always 400 x 330) without its two text buttons."""
    spacing = section["PlayerButtonsHSpacing"]
    slider_space = section["SliderSpace"]
    bw, bh = PLAYER_BUTTON
    row_y = height + 2 - bh - 10
    video_w = (width - 20) // 4 * 4
    rects = {
        "video": Rect(11, 15, video_w, video_w * 9 // 16),
        "slider": Rect(10, row_y - spacing - slider_space - 23, width - 20, 16),
    }
    for index, name in enumerate(("play", "playpause", "playstop", "playprevious", "playnext")):
        rects[name] = Rect(10 + index * (bw + spacing), row_y, bw, bh)
    return rects
