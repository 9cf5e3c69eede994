#pragma once

#include <cstdint>

namespace kestrel {

/// Puts decoded pictures and sound on one even output timeline that starts at a chosen point of
/// the chain: pictures at a fixed output rate (a picture fills every output slot from its time
/// until the next picture's, so pictures are repeated or dropped as the rates require), and
/// sound without gaps (a gap in the source is filled with silence, an overlap is cut). A caller
/// that counts pictures and samples from the start point then knows their times.
class OutputPacer {
public:
    /// Starts the timeline at `seconds` of the chain.
    void Start(double seconds, double frameRate, int sampleRate);

    /// A picture that plays from `seconds` arrives: how many output slots the picture before it
    /// fills first (0 for the first picture since the start).
    int64_t PictureArrives(double seconds);

    /// The end: how many slots the last picture fills, given when it stops playing.
    int64_t Finish(double endSeconds);

    /// Samples (per channel) that play from `seconds` arrive: how many samples of silence go
    /// before them, or how many of them are dropped from the front. Negative `seconds`: not
    /// known, they follow on.
    struct SoundFit {
        int64_t silence = 0;
        int64_t drop = 0;
    };
    SoundFit SoundArrives(double seconds, int64_t count);

    /// Silence (samples per channel) that brings the sound's end up to `seconds`, counted as
    /// placed; 0 when it reaches that far already.
    int64_t SilenceUntil(double seconds);

    /// Whether a picture has arrived since the start.
    bool HasPicture() const { return m_havePicture; }
    /// How far past the next output slot a picture at `seconds` lies: the stretch the picture
    /// before it would be repeated over.
    double PictureGap(double seconds) const { return seconds - NextSlotSeconds(); }
    /// How far past the sound's end samples at `seconds` lie: the silence that would go first.
    double SoundGap(double seconds) const { return seconds - SoundEndSeconds(); }
    /// Where the sound placed so far ends, in seconds of the chain.
    double SoundEndSeconds() const;

    /// Where the next output picture plays, in seconds of the chain.
    double NextSlotSeconds() const;
    double LastSlotSeconds() const;

private:
    int64_t SlotsBefore(double seconds);

    double m_origin = 0;
    double m_frameRate = 25;
    int m_sampleRate = 48000;
    int64_t m_nextSlot = 0;
    bool m_havePicture = false;
    int64_t m_samplesOut = 0;
};

}  // namespace kestrel
