/*
 * Derives each player control's enabled flag from one situation snapshot, with no state of its
 * own.
 */
#include "player/windows/PlayerControls.h"

PlayerControlStates PlayerControlsFor(const PlayerSituation& s) {
    PlayerControlStates states;
    states.play = !s.encoding && ((!s.playing && s.jobSelected) || (s.playing && (s.paused || s.atEnd)));
    states.stop = s.playing;
    states.slider = s.playing;
    states.pause = s.playing && !s.paused;
    states.snap = s.playing;
    return states;
}
