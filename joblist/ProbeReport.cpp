/*
 * Writes the probe report as text lines and reads it back, so that the helper and the application
 * agree on one format. Format turns a result and a file's facts into lines, writing numbers with
 * locale-free to_chars and escaping names. Reader::Take parses one line per call and fills `info`
 * as it goes. Across calls the Reader keeps whether the probe line came, which stream line the
 * following track, language and title lines belong to, and which of those lines that stream
 * already had. One line out of place turns the reader to Garbage for good; "end" turns it to Done.
 */
#include "joblist/ProbeReport.h"

#include <charconv>
#include <vector>

namespace ProbeReport {

namespace {

/// The shortest text that reads back as the same value; never a locale's decimal comma.
template <typename Number>
std::string Text(Number value) {
    // Sixty-four bytes is well above the longest shortest form of a double (about 24 characters),
    // so to_chars does not run out of room here.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// Codec text is read back raw as the rest of its line, so a break is replaced rather than escaped.
std::string LineSafe(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = '?';
    return text;
}

/// A name on one line that reads back unchanged.
std::string Escaped(const std::string& text) {
    // Each character is handled once, so a name holding a real backslash followed by "n" becomes
    // "\\n", which Unescape reads back as backslash and "n", not as a line feed.
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

/// False for a backslash that is not one of Escaped's pairs.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            out += text[at];
            continue;
        }
        // A lone backslash at the very end, as in "ab\", has no pair and fails.
        if (++at == text.size()) return false;
        switch (text[at]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

/// The lines after a stream line: its flags and turn, then its language and title.
template <typename TrackInfo>
std::string TrackLines(const TrackInfo& track, bool cover, int rotation, bool flipped, int kind) {
    std::string lines;
    // All-zero flags give no track line; the Reader then keeps the record's own zero defaults.
    if (track.is_default || cover || rotation != 0 || flipped || kind != 0)
        lines += "track " + Text(int(track.is_default)) + " " + Text(int(cover)) + " " + Text(rotation) + " " +
                 Text(int(flipped)) + " " + Text(kind) + "\n";
    if (!track.language.empty()) lines += "language " + Escaped(track.language) + "\n";
    if (!track.title.empty()) lines += "title " + Escaped(track.title) + "\n";
    return lines;
}

/// Splits `line` into its keyword, `count` numbers and (with `withText`) the rest of the line.
/// False when the line does not have exactly that shape.
struct Fields {
    std::string keyword;
    std::vector<std::string> numbers;
    std::string text;
};

// Example: "audio 2 128000 48000 aac" with count 3 and text gives keyword "audio", numbers "2",
// "128000", "48000" and text "aac". Two spaces in a row give an empty number, which Read rejects.
bool Split(const std::string& line, size_t count, bool withText, Fields& fields) {
    size_t position = line.find(' ');
    fields.keyword = line.substr(0, position);
    fields.numbers.clear();
    for (size_t index = 0; index < count; ++index) {
        if (position == std::string::npos) return false;
        const size_t start = position + 1;
        position = line.find(' ', start);
        fields.numbers.push_back(
            line.substr(start, position == std::string::npos ? std::string::npos : position - start));
    }
    // Without text, the last number must run to the line's end; any further field makes the line
    // false.
    if (!withText) return position == std::string::npos;
    if (position == std::string::npos) return false;
    fields.text = line.substr(position + 1);
    return true;
}

template <typename Number>
bool Read(const std::string& text, Number& value) {
    // The end-pointer check rejects trailing characters, so "12x" fails; from_chars also takes no
    // leading "+" or space.
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::string Format(int result, const _ZemFileInfo& info) {
    std::string report = "probe " + Text(result) + "\n";
    report += "duration " + Text(info.hours) + " " + Text(info.minutes) + " " + Text(info.seconds) + " " +
              Text(info.microseconds) + "\n";
    report += "bit_rate " + Text(info.bit_rate) + "\n";
    for (size_t index = 0; index < info.video_streams.GetCount(); ++index) {
        const _VideoStreamInfo& video = info.video_streams[index];
        report += "video " + Text(video.width) + " " + Text(video.height) + " " + Text(video.frame_rate) + " " +
                  Text(video.bit_rate) + " " + Text(video.aspect_num) + " " + Text(video.aspect_den) + " " +
                  LineSafe(video.codec) + "\n";
        // The subtitle kind is passed as 0 because Take rejects a nonzero kind after any non-data
        // stream line.
        report += TrackLines(video, video.attached_pic, video.rotation, video.flipped, 0);
    }
    for (size_t index = 0; index < info.audio_streams.GetCount(); ++index) {
        const _AudioStreamInfo& audio = info.audio_streams[index];
        report += "audio " + Text(audio.channels) + " " + Text(audio.bit_rate) + " " + Text(audio.sample_rate) + " " +
                  LineSafe(audio.codec) + "\n";
        // Zeros are passed because Take rejects cover, rotation or flipped after an audio line.
        report += TrackLines(audio, false, 0, false, 0);
    }
    for (size_t index = 0; index < info.data_streams.GetCount(); ++index) {
        const _DataStreamInfo& data = info.data_streams[index];
        report += "data " + Text(data.bit_rate) + " " + LineSafe(data.codec) + "\n";
        report += TrackLines(data, false, 0, false, data.kind);
    }
    for (const _DvdTitleInfo& title : info.dvd_titles)
        report += "dvd_title " + Text(title.number) + " " + Text(title.seconds) + " " + Text(title.angles) + "\n";
    // The "end" line is what moves the Reader to Done.
    return report + "end\n";
}

Reader::State Reader::Take(const std::string& line, _ZemFileInfo& info) {
    // Once Done or Garbage, further lines change nothing; each report needs a Reader of its own.
    if (m_state != State::Reading) return m_state;
    // Garbage is set before any check, so that every early return below reports garbage.
    m_state = State::Garbage;  // until the line proves to be one of a report
    if (++m_lines > kMaxLines) return m_state;
    Fields fields;
    // The first line must be exactly "probe 0" or "probe 1"; "probe 2" or any other line is
    // garbage.
    if (!m_started) {
        if (!Split(line, 1, false, fields) || fields.keyword != "probe" || !Read(fields.numbers[0], m_result) ||
            (m_result != 0 && m_result != 1))
            return m_state;
        m_started = true;
    } else if (line == "end") {
        return m_state = State::Done;
    } else if (line.compare(0, 9, "duration ") == 0) {
        // Nothing stops a second duration or bit_rate line; it overwrites the numbers of the
        // first.
        if (!Split(line, 4, false, fields) || !Read(fields.numbers[0], info.hours) ||
            !Read(fields.numbers[1], info.minutes) || !Read(fields.numbers[2], info.seconds) ||
            !Read(fields.numbers[3], info.microseconds))
            return m_state;
    } else if (line.compare(0, 9, "bit_rate ") == 0) {
        if (!Split(line, 1, false, fields) || !Read(fields.numbers[0], info.bit_rate)) return m_state;
    } else if (line.compare(0, 6, "video ") == 0) {
        _VideoStreamInfo video;
        if (!Split(line, 6, true, fields) || !Read(fields.numbers[0], video.width) ||
            !Read(fields.numbers[1], video.height) || !Read(fields.numbers[2], video.frame_rate) ||
            !Read(fields.numbers[3], video.bit_rate) || !Read(fields.numbers[4], video.aspect_num) ||
            !Read(fields.numbers[5], video.aspect_den))
            return m_state;
        video.codec = fields.text;
        info.video_streams.Add(video);
        // Resetting the flags lets the new stream take its own track, language and title lines.
        StartStream('v');
    } else if (line.compare(0, 6, "audio ") == 0) {
        _AudioStreamInfo audio;
        if (!Split(line, 3, true, fields) || !Read(fields.numbers[0], audio.channels) ||
            !Read(fields.numbers[1], audio.bit_rate) || !Read(fields.numbers[2], audio.sample_rate))
            return m_state;
        audio.codec = fields.text;
        info.audio_streams.Add(audio);
        StartStream('a');
    } else if (line.compare(0, 5, "data ") == 0) {
        _DataStreamInfo data;
        if (!Split(line, 1, true, fields) || !Read(fields.numbers[0], data.bit_rate)) return m_state;
        data.codec = fields.text;
        info.data_streams.Add(data);
        StartStream('d');
    } else if (line.compare(0, 6, "track ") == 0) {
        int flags[5];
        // A track line needs a stream line before it and may come once per stream; after a
        // dvd_title line it is garbage.
        if (m_lastStream == 0 || m_trackSeen || !Split(line, 5, false, fields)) return m_state;
        for (int index = 0; index < 5; ++index)
            if (!Read(fields.numbers[index], flags[index])) return m_state;
        const int isDefault = flags[0], cover = flags[1], rotation = flags[2], flipped = flags[3], kind = flags[4];
        auto isFlag = [](int value) { return value == 0 || value == 1; };
        // Rotation must be 0, 90, 180 or 270: 45 fails the remainder test, -90 the sign test.
        if (!isFlag(isDefault) || !isFlag(cover) || !isFlag(flipped) || rotation % 90 != 0 || rotation < 0 ||
            rotation > 270 || kind < _DataStreamInfo::Data || kind > _DataStreamInfo::ImageSubtitle)
            return m_state;
        // Cover art, rotation and flipping are only kept for video, so nonzero values after an
        // audio or data line are garbage.
        if (m_lastStream != 'v' && (cover || rotation || flipped)) return m_state;
        // The subtitle kind is only kept for data streams.
        if (m_lastStream != 'd' && kind != 0) return m_state;
        m_trackSeen = true;
        if (m_lastStream == 'v') {
            _VideoStreamInfo& video = info.video_streams[info.video_streams.GetCount() - 1];
            video.is_default = isDefault;
            video.attached_pic = cover;
            video.rotation = rotation;
            video.flipped = flipped;
        } else if (m_lastStream == 'a') {
            info.audio_streams[info.audio_streams.GetCount() - 1].is_default = isDefault;
        } else {
            _DataStreamInfo& data = info.data_streams[info.data_streams.GetCount() - 1];
            data.is_default = isDefault;
            data.kind = kind;
        }
    } else if (line.compare(0, 9, "language ") == 0 || line.compare(0, 6, "title ") == 0) {
        // Both prefixes were matched together, so the first letter tells language from title.
        const bool isLanguage = line[0] == 'l';
        bool& seen = isLanguage ? m_languageSeen : m_titleSeen;
        std::string text;
        // An empty text is garbage because Format leaves out empty names, so "language " alone
        // never comes from it.
        if (m_lastStream == 0 || seen || !Unescape(line.substr(isLanguage ? 9 : 6), text) || text.empty())
            return m_state;
        seen = true;
        std::string* field = nullptr;
        if (m_lastStream == 'v') {
            _VideoStreamInfo& video = info.video_streams[info.video_streams.GetCount() - 1];
            field = isLanguage ? &video.language : &video.title;
        } else if (m_lastStream == 'a') {
            _AudioStreamInfo& audio = info.audio_streams[info.audio_streams.GetCount() - 1];
            field = isLanguage ? &audio.language : &audio.title;
        } else {
            _DataStreamInfo& data = info.data_streams[info.data_streams.GetCount() - 1];
            field = isLanguage ? &data.language : &data.title;
        }
        *field = text;
    } else if (line.compare(0, 10, "dvd_title ") == 0) {
        _DvdTitleInfo title;
        if (!Split(line, 3, false, fields) || !Read(fields.numbers[0], title.number) ||
            !Read(fields.numbers[1], title.seconds) || !Read(fields.numbers[2], title.angles))
            return m_state;
        info.dvd_titles.push_back(title);
        // A dvd_title line ends the stream descriptions; a later track, language or title line
        // needs a new stream line first.
        m_lastStream = 0;
    } else {
        return m_state;
    }
    // The line was accepted, so the Garbage set at the start is undone.
    return m_state = State::Reading;
}

void Reader::StartStream(char kind) {
    m_lastStream = kind;
    // Called for each stream line, so each of the three lines may come once per stream.
    m_trackSeen = m_languageSeen = m_titleSeen = false;
}

}  // namespace ProbeReport
