// The tracks of a source as the option grid offers them, and choices that no longer fit it.
#include "joblist/TrackChoices.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Loads the English and German language files from the source tree and a source with three sound
// tracks, the second flagged default, and three data tracks whose first is not a subtitle.
class TrackChoices : public ::testing::Test {
protected:
    void SetUp() override {
        m_english.Init(qmtest::SourceDir() + "/resources", "English");
        m_german.Init(qmtest::SourceDir() + "/resources", "Deutsch (Germany)");
        for (const auto& [language, channels, isDefault] :
             {std::tuple<const char*, int, bool>{"eng", 2, false}, {"", 6, true}, {"x-klingon", 1, false}}) {
            _AudioStreamInfo audio;
            audio.codec = "ac3";
            audio.language = language;
            audio.channels = channels;
            audio.is_default = isDefault;
            m_info.audio_streams.Add(audio);
        }
        // Subtitles are numbered among subtitles: the data track before them does not count.
        for (const auto& [kind, codec, language] :
             {std::tuple<int, const char*, const char*>{_DataStreamInfo::Data, "bin_data", ""},
              {_DataStreamInfo::TextSubtitle, "subrip", "fre"},
              {_DataStreamInfo::ImageSubtitle, "dvd_subtitle", "de"}}) {
            _DataStreamInfo data;
            data.kind = kind;
            data.codec = codec;
            data.language = language;
            m_info.data_streams.Add(data);
        }
    }

    // Joins each choice's shown text and its value, so one comparison checks both.
    static std::vector<std::string> Texts(const TrackChoiceList& choices) {
        std::vector<std::string> texts;
        for (const _TrackChoice& choice : choices) texts.push_back(choice.text + " = " + choice.value);
        return texts;
    }

    ZemLanguage m_english, m_german;
    _ZemFileInfo m_info;
};

}  // namespace

// Values count from 1; an empty language shows as unknown, an unrecognised code is kept as
// written, and language names follow the interface language.
TEST_F(TrackChoices, sound_tracks_by_number_language_channels_codec_and_default_flag) {
    EXPECT_EQ(Texts(TrackChoicesOf(m_info, "atrack", "mp4", m_english)),
              (std::vector<std::string>{"1: English, Stereo, ac3 = 1", "2: unknown, 5.1 surround, ac3 (default) = 2",
                                        "3: x-klingon, Mono, ac3 = 3"}));
    EXPECT_EQ(Texts(TrackChoicesOf(m_info, "atrack", "mp4", m_german))[0], "1: Englisch, Stereo, ac3 = 1");
}

// Keeping a subtitle as text is offered only for the first six formats; burning in is offered for
// every format, with the value "N burn". The two-letter code de reads as German, and a source
// without data tracks gives no choices.
TEST_F(TrackChoices, subtitles_are_kept_as_text_only_where_the_format_holds_it_and_burned_in_anywhere) {
    const std::vector<std::string> withText = {"1: French, subrip = 1", "1: French (burned in) = 1 burn",
                                               "2: German (burned in) = 2 burn"};
    const std::vector<std::string> burnedOnly = {withText[1], withText[2]};
    for (const auto& [format, expected] : {std::pair<const char*, std::vector<std::string>>{"mp4", withText},
                                           {"mov", withText},
                                           {"ipod", withText},
                                           {"3gp", withText},
                                           {"matroska", withText},
                                           {"webm", withText},
                                           {"avi", burnedOnly},
                                           {"dvd", burnedOnly},
                                           {"flv", burnedOnly}}) {
        EXPECT_EQ(Texts(TrackChoicesOf(m_info, "strack", format, m_english)), expected) << format;
    }
    EXPECT_TRUE(TrackChoicesOf(_ZemFileInfo(), "strack", "mp4", m_english).empty());
}

// With three sound tracks and two subtitles, 4 and 3 are past the end and go back to 0, 0 itself
// is kept, and values that are not track numbers are dropped too. FitTrackChoices returns what it
// dropped, sound before subtitle, and dropping the subtitle also turns burning in off.
TEST_F(TrackChoices, a_choice_beyond_the_sources_tracks_goes_back_to_the_converters_own) {
    qmtest::TempDir dir;
    const std::string path = dir.WriteFile("p.pf",
                                           "[Main]\nName=P\nFormat=mp4\nExtName=mp4\n[Parameter]\n"
                                           "atrack=,0,0\nstrack=,0,0\nsburn=,,False\n");
    const struct {
        const char* sound;
        const char* subtitle;
        std::vector<std::string> dropped;
    } cases[] = {
        {"3", "2", {}},                                                  // the last of each
        {"0", "0", {}},           {"4", "0", {"4"}}, {"1", "3", {"3"}},  // three data tracks, two of them subtitles
        {"x", "-1", {"x", "-1"}},                                        // values the converter would refuse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + c.subtitle);
        // A fresh profile per row, so one row's reset cannot carry into the next.
        CProfileFromFile profile(path);
        profile.SetVal("atrack", c.sound);
        profile.SetVal("strack", c.subtitle);
        profile.SetVal("sburn", "True");
        EXPECT_EQ(FitTrackChoices(profile, m_info), c.dropped);
        // The subtitle counts as dropped when it is the last value returned; in the x and -1 row
        // both are.
        const bool subtitleDropped = !c.dropped.empty() && c.dropped.back() == c.subtitle;
        EXPECT_EQ(profile.GetVal("atrack"), !c.dropped.empty() && c.dropped.front() == c.sound ? "0" : c.sound);
        EXPECT_EQ(profile.GetVal("strack"), subtitleDropped ? "0" : c.subtitle);
        // sburn was set to True above, so False here can only come from the fit.
        EXPECT_EQ(profile.GetVal("sburn"), subtitleDropped ? "False" : "True");
    }
}
