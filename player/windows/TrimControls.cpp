/*
 * Holds the trim dialog's rules, apart from any window: which controls are enabled for a playing
 * or paused state, where the marker bitmaps go above the slider, what a key means, and the text of
 * the part's times. Each function works only from its arguments, so the dialog can call them with
 * its current state on every update.
 */
#include "player/windows/TrimControls.h"

#include "text/Utils.h"

#include <wx/defs.h>

#include <algorithm>

TrimControlStates TrimControlsFor(const TrimSituation& s) {
    TrimControlStates states;
    states.play = !s.playing || s.paused;
    states.stop = s.playing;
    states.slider = s.playing;
    states.pause = s.playing && !s.paused;
    states.previous = s.playing && s.paused;
    states.next = s.playing && s.paused;
    states.setBegin = (s.playing || s.paused) && s.slider <= s.end;
    states.setEnd = (s.playing || s.paused) && s.slider >= s.begin;
    states.reset = s.playing || s.paused;
    return states;
}

TrimMarkerPlaces TrimMarkerPlacesFor(int sliderX, int sliderWidth, long range, long begin, long end,
                                     int endMarkerWidth) {
    TrimMarkerPlaces places;
    if (range <= 0) return places;
    const long track = sliderWidth - 20;
    // The markers share a track 20 pixels narrower than the slider. With x 10, width 380, range
    // 100, begin 25 and end 75, the track is 360, beginX is 10 + 90 = 100 and endX is 10 + 270 +
    // 10 = 290.
    places.beginX = sliderX + static_cast<int>(begin * track / range);
    places.endX = sliderX + static_cast<int>(end * track / range) + 10;
    // With begin and end both at 50, the places are 190 and 200. An end marker 12 pixels wide then
    // moves to 202, right after the begin marker's left edge plus its width.
    if (endMarkerWidth >= places.endX - places.beginX) places.endX = places.beginX + endMarkerWidth;
    return places;
}

TrimKey TrimKeyFor(int keyCode, bool modified) {
    if (modified) return TrimKey::None;
    switch (keyCode) {
    case WXK_SPACE: return TrimKey::PlayPause;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return TrimKey::Previous;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return TrimKey::Next;
    case 'I':
    case 'i': return TrimKey::SetBegin;
    case 'O':
    case 'o': return TrimKey::SetEnd;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return TrimKey::Confirm;
    case WXK_ESCAPE: return TrimKey::Cancel;
    default: return TrimKey::None;
    }
}

std::string TrimTimesText(const std::string& pattern, long begin, long end) {
    std::string text = pattern;
    const std::pair<const char*, long> fields[] = {
        {"{start}", begin}, {"{end}", end}, {"{length}", std::max(0L, end - begin)}};
    for (const auto& [token, seconds] : fields) {
        // Only the first occurrence of each token is replaced, and a pattern lacking a token keeps
        // its text.
        const size_t at = text.find(token);
        if (at != std::string::npos)
            text.replace(at, std::char_traits<char>::length(token), Utils::ToTimeEx(static_cast<int>(seconds)));
    }
    return text;
}
