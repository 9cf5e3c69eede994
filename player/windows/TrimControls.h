#pragma once

#include <string>

/// What the trim panel is doing, for its enable rules.
struct TrimSituation {
    bool playing = false;
    bool paused = false;  ///< by the user
    long slider = 0;      ///< the slider's value, in seconds
    long begin = 0;       ///< the begin marker, in seconds
    long end = 0;         ///< the end marker, in seconds
};

/// Which of the trim dialog's controls are enabled.
struct TrimControlStates {
    bool play = false, pause = false, stop = false, slider = false, previous = false, next = false;
    bool setBegin = false, setEnd = false, reset = false;
};

/// Play when idle or paused; stop and the slider while playing; pause while playing unpaused;
/// the one-second steps while paused; set begin at or before the end marker and set end at or
/// after the begin marker, while playing; reset while playing.
TrimControlStates TrimControlsFor(const TrimSituation& situation);

/// Where the markers are drawn above the slider (their left edges).
struct TrimMarkerPlaces {
    int beginX = 0;
    int endX = 0;
};

/// The begin marker at its share of the slider's track, the end marker 10 pixels right of its
/// own share; an end marker that would overlap the begin marker sits just right of it.
/// `range` is the slider's maximum minus its minimum and must be positive.
TrimMarkerPlaces TrimMarkerPlacesFor(int sliderX, int sliderWidth, long range, long begin, long end,
                                     int endMarkerWidth);

/// What a key does in the trim dialog.
enum class TrimKey { None, PlayPause, Previous, Next, SetBegin, SetEnd, Confirm, Cancel };

/// Space plays or pauses, Left and Right step a second, I and O set the begin and the end,
/// Enter confirms and Escape cancels; `keyCode` is the toolkit's code, `modified` whether Ctrl,
/// Alt or the command key is held (such combinations are left to the menus).
TrimKey TrimKeyFor(int keyCode, bool modified);

/// The start, end and length of the part converted, in whole seconds as "00:01:05", put into
/// `pattern` at "{start}", "{end}" and "{length}" (a length below zero reads as zero).
std::string TrimTimesText(const std::string& pattern, long begin, long end);
