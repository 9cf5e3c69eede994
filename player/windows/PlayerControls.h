#pragma once

/// Which of the player's controls are enabled, from what the player and the job list are doing.
struct PlayerControlStates {
    bool play = false, pause = false, stop = false, slider = false, snap = false;
};

struct PlayerSituation {
    bool encoding = false;  ///< the selected job is converting, paused or closing its file
    bool playing = false;
    bool paused = false;       ///< by the user
    bool jobSelected = false;  ///< the job list has a selected job
    bool atEnd = false;        ///< playing has reached the end of the file
};

/// Play: not while a selected job converts; otherwise to start (a job selected), to resume, or to start
/// again at the end. Stop and the slider while playing; pause while playing and not paused;
/// the snapshot while a job plays.
PlayerControlStates PlayerControlsFor(const PlayerSituation& situation);
