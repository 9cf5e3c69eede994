#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/UprightTurn.h"

#include <atomic>
#include <functional>
#include <string>

namespace vemto {

/// The input file: opening it, choosing the streams to convert, and the demuxing thread that
/// feeds their packets to the decoders.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Opens a local file and reads its stream parameters; streams of a kind that is not wanted
    /// are neither examined nor read. A DVD title set's IFO file (its extension "ifo" in any
    /// letter case, its content a DVD information file) opens its title through the DVD title
    /// reader, as authored. Picture and sound are the tracks flagged default, else the first
    /// ones (cover pictures are never the picture). Subtitle tracks are examined only when
    /// `wantSubtitles`. False with a message in plain words.
    bool Open(const std::string& path, bool wantVideo, bool wantAudio, bool wantSubtitles, std::string& error);

    /// The tracks asked for by number, from 1 among the input's tracks of their kind in stream
    /// order: `audioTrack` (0 keeps the choice Open made), `subtitleTrack` (0: none). A number
    /// beyond the input's tracks is an error that says how many there are.
    bool ChooseTracks(int audioTrack, int subtitleTrack, std::string& error);

    /// The program chain (title), camera angle and sound track a DVD title set is read at, each
    /// from 1 (0: the first); set before Open. Open fails with a message when the title set has
    /// fewer. Other inputs take no notice of it.
    void ChooseDvdTitle(int chain, int angle, int track) {
        m_dvdChain = chain;
        m_dvdAngle = angle;
        m_dvdTrack = track;
    }

    AVFormatContext* Context() const { return m_context.get(); }
    /// The converted video stream (not a cover picture), audio stream and subtitle stream; -1
    /// when absent or not asked for.
    int VideoStream() const { return m_videoStream; }
    int AudioStream() const { return m_audioStream; }
    int SubtitleStream() const { return m_subtitleStream; }
    /// Where the subtitle stream's packets go, on the demuxing thread, timed as the picture's
    /// and sound's are; null once at the end of reading. Set before Demux starts.
    void SetSubtitleSink(std::function<void(const AVPacket*)> sink) { m_subtitleSink = std::move(sink); }
    /// Where the input's timeline begins, in seconds (0 when the file does not say): the earliest
    /// start of the streams that are converted, so that they keep their offsets to each other.
    double StartTime() const;
    /// The input's duration in seconds, 0 when unknown.
    double Duration() const;
    /// The video stream's frame rate as best it can be told (a source that drops frames now
    /// and then still has its nominal rate); 0/1 when unknown. Pictures without times of their
    /// own (see PicturesUntimed) always have a rate: the one set for the input, else the
    /// stream's own, else 25.
    AVRational VideoFrameRate() const;
    /// The picture is a bare elementary stream (H.264, HEVC, MPEG-2 and the like, as their
    /// encoders write them): its packets carry no times, so its pictures are timed by counting
    /// them at VideoFrameRate(), from 0, and a start point is found by decoding from the beginning.
    bool PicturesUntimed() const;
    /// The frame rate the user gave for the input (an `-r` before `-i`); it times pictures
    /// that carry no times of their own.
    void SetPictureRate(AVRational rate) { m_pictureRate = rate; }

    /// How the picture has to be turned to stand upright, as the container's display matrix
    /// says; nothing for a DVD title.
    UprightTurn VideoUpright() const;

    /// Moves to a key frame of the picture at or before `seconds` of the input's timeline (the
    /// filters then drop what lies before the exact point). Formats without an index of key
    /// frames (transport streams) land anywhere, so the landing is checked and moved back until
    /// a key frame comes first; failing that, reading starts from the beginning. `withPicture`:
    /// the picture is converted, so its key frames matter.
    void SeekTo(double seconds, bool withPicture);

    /// Demuxing thread: reads packets and hands them on until the end of the input, until every
    /// stream has passed `stopSeconds` (absolute timeline; negative for no limit), or until
    /// `finish` is set (what was read is still converted). With `realTime`, reads no faster than
    /// the packets' timestamps. In formats whose timestamps may jump (transport and program
    /// streams, files joined end to end), a jump is bridged so that the timeline runs on. Closes
    /// both queues (and ends the subtitle sink) at the end; a read error is reported as a
    /// warning and ends the input there.
    void Demux(BoundedQueue<PacketPtr>* videoQueue, BoundedQueue<PacketPtr>* audioQueue, double stopSeconds,
               bool realTime, const std::atomic<bool>& abort, const std::atomic<bool>& finish);

private:
    /// Jumps to the last point the format offers at or before `seconds`; false when it cannot.
    bool Jump(double seconds);
    /// Reads on from the current point: true when a key frame of the picture comes before any
    /// picture later than `seconds`.
    bool KeyFrameFirst(double seconds);
    /// The next packet, from libavformat or the DVD title reader, with libavformat's results.
    int ReadPacket(AVPacket* packet);
    bool OpenDvdTitle(const std::string& path, bool wantVideo, bool wantAudio, std::string& error);

    InputContextPtr m_context;
    bool m_dvd = false;  ///< the context is the DVD title reader's
    int m_dvdChain = 0, m_dvdAngle = 0, m_dvdTrack = 0;
    int m_videoStream = -1;
    int m_audioStream = -1;
    AVRational m_pictureRate{0, 1};
    int m_subtitleStream = -1;
    bool m_wantAudio = false;
    std::function<void(const AVPacket*)> m_subtitleSink;
};

}  // namespace vemto
