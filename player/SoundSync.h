#pragma once

/// Keeps the sound heard on the picture's clock. At every stretch of sound decoded it measures
/// how far the sound heard is from the picture on screen, averages that (one late callback does
/// not count), and says how many bytes the stretch should take: a few sample frames dropped, or
/// the last one repeated, at most a tenth of the stretch.
///
/// Where the sound starts afresh (playing begins, a seek) there is nothing to keep smooth: the
/// first stretch measured is put in place at once, its start cut where it is heard late, or
/// silence before it where it is heard early.
///
/// The sound heard is not the sound decoded. At the callback's moment the device still plays
/// its previous buffer, and ahead of a stretch in the callback's own buffer lie the bytes the
/// callback has written before it; both are heard first. Aiming the decoded sound at the
/// picture would leave the sound heard that much behind it.
class SoundSync {
public:
    /// `rate` sample frames a second of `frameBytes` bytes each; the device takes
    /// `deviceBytes` at each callback, and plays one such buffer while the next is filled.
    SoundSync(int rate, int frameBytes, int deviceBytes);

    /// Measures afresh (after a seek).
    void Reset();

    /// The media time heard at the callback's moment, given that the sound at `mediaTime` is
    /// `bytesBefore` bytes into the callback's buffer.
    double Heard(double mediaTime, int bytesBefore) const;

    /// How to play a decoded stretch.
    struct Fit {
        int bytes;    ///< what it is played as
        bool placed;  ///< put in place after a start: cut at its start, or silence first
    };
    /// How to play a decoded stretch of `size` bytes that begins at `start` (media seconds),
    /// `bytesBefore` bytes into the callback's buffer, when the picture's clock reads
    /// `picture` at the callback's moment.
    Fit Adjust(int size, double start, int bytesBefore, double picture);

private:
    int m_rate;
    int m_frameBytes;
    int m_deviceBytes;
    double m_cumulated = 0;  ///< the differences, older ones weighing less
    int m_measured = 0;      ///< differences measured since the last reset (up to the average's span)
    bool m_placed = false;   ///< the sound has been put in place since the last reset
};
