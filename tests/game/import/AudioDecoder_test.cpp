/*
 * Decodes sound files to mono and checks the samples, tags, length and error codes that come out.
 * decode opens a file, reads blocks until none are left and only then asks checkComplete, because
 * a file that was cut short still opens normally and shows its loss at the end. The inputs are
 * generated in a scratch directory, except for the MP3 files, which come from the packaged
 * resources.
 */
#include "Classes/import/AudioDecoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/import/AudioFixtures.h"
#include "tests/support/GameTestEnv.h"

namespace {

using importtest::writeSound;

struct Decoded {
    ImportError opened = ImportError::None;
    // Stays None when opening fails, so a test has to check opened before it trusts this field.
    ImportError complete = ImportError::None;
    double seconds = 0;
    int rate = 0;
    std::vector<float> mono;
    std::string title, artist;
};

Decoded decode(const std::string& path) {
    Decoded d;
    AudioDecoder decoder;
    d.opened = decoder.open(path);
    // Returns before the rate is read; the rate stays 0 and the division further down is not
    // reached.
    if (d.opened != ImportError::None) return d;
    d.rate = decoder.sampleRate();
    d.title = decoder.title();
    d.artist = decoder.artist();
    std::vector<float> block(4096);
    size_t n = 0;
    // The last block is usually shorter than 4096, so only the n samples just read are appended
    // and not the stale rest of the buffer.
    while ((n = decoder.readMono(block.data(), block.size())) > 0)
        d.mono.insert(d.mono.end(), block.begin(), block.begin() + n);
    d.seconds = static_cast<double>(decoder.framesRead()) / d.rate;
    d.complete = decoder.checkComplete();
    return d;
}

struct FormatCase {
    const char* file;
    int format;
};

const FormatCase kFormats[] = {
    {"song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

TEST(AudioDecoder, ReadsEachFormatWholeWithItsTagsAndMixesChannelsDown) {
    // The directory belongs to this test alone, so the encoded files of one test cannot be picked
    // up by another.
    gametest::ScratchDir dir("decoder");
    // Stereo: left 0.4, right 0.2 -> mono 0.3 (a steady value survives every codec well enough).
    std::vector<float> stereo;
    // Three seconds of two interleaved channels, with left twice as loud as right so that dropping
    // a channel differs from mixing them.
    for (int i = 0; i < 44100 * 3; ++i) {
        stereo.push_back(0.4f * static_cast<float>(std::sin(i * 0.05)));
        stereo.push_back(0.2f * static_cast<float>(std::sin(i * 0.05)));
    }
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        ASSERT_TRUE(writeSound(path, stereo, 44100, c.format, 2, "Night Drive", "The Testers"));
        const Decoded d = decode(path);
        ASSERT_EQ(d.opened, ImportError::None);
        EXPECT_EQ(d.complete, ImportError::None);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_NEAR(d.seconds, 3.0, 0.01);
        EXPECT_EQ(d.title, "Night Drive");
        EXPECT_EQ(d.artist, "The Testers");
        // Mono holds one value per frame, so this index is one second in.
        const size_t i = 44100;  // well inside, past any codec start-up
        // Here the sine is about -0.388, giving -0.155 left, -0.078 right and -0.116 mixed. Either
        // channel alone would be off by about 0.039, which is more than the tolerance.
        EXPECT_NEAR(d.mono[i], 0.3f * static_cast<float>(std::sin(i * 0.05)), 0.03f);
    }
}

TEST(AudioDecoder, ReadsThePacksMp3sToTheirFullLength) {
    // The expected length is 128 beats at 124 BPM, about 61.94 s, plus 2 s, or 63.94 s. Encoder
    // padding left in the output would have to fit within the 0.03 s allowed.
    const Decoded d = decode(gametest::resourcesDir() + "cv/88316.mp3");
    ASSERT_EQ(d.opened, ImportError::None);
    EXPECT_EQ(d.complete, ImportError::None);
    // The generator renders 32 bars at 124 BPM plus 2 s; the decoder drops the encoder's padding.
    EXPECT_NEAR(d.seconds, 32 * 4 * 60.0 / 124 + 2.0, 0.03);
}

TEST(AudioDecoder, FilesCutShortAreTruncated) {
    gametest::ScratchDir dir("decoder");
    const std::vector<float> music = importtest::clickTrack(6.0, 120, 22050);
    std::vector<std::string> whole;
    for (const FormatCase& c : kFormats) {
        whole.push_back(dir.file(c.file));
        ASSERT_TRUE(writeSound(whole.back(), music, 22050, c.format));
    }
    whole.push_back(gametest::resourcesDir() + "cv/88001.mp3");
    for (const std::string& path : whole) {
        SCOPED_TRACE(path);
        // The prefix keeps the file's extension and puts the copy of the packaged MP3 into the
        // scratch directory, leaving the resource itself unchanged.
        const std::string cut = dir.file("cut_" + std::filesystem::path(path).filename().string());
        importtest::cutCopy(path, cut, 0.5);
        const Decoded d = decode(cut);
        // Opening succeeds because the start of the file is intact; the loss is reported only by
        // checkComplete after the last block.
        ASSERT_EQ(d.opened, ImportError::None);
        EXPECT_EQ(d.complete, ImportError::Truncated);
    }
}

TEST(AudioDecoder, RefusesWhatIsNotASoundFile) {
    gametest::ScratchDir dir("decoder");
    std::string noise;
    // A fixed start value gives the same noise on each run, so a failure can be repeated.
    uint32_t state = 7;
    for (int i = 0; i < 50000; ++i) noise += static_cast<char>(importtest::noiseAt(state) * 127);
    // Two refusals are told apart: a file that exists but holds no sound is NotAudio, even when it
    // is named .mp3, while a path that leads to no regular file, such as a directory, is
    // FileMissing.
    const struct {
        std::string path;
        ImportError expected;
    } cases[] = {
        {dir.write("notes.txt", "id,time,posX\n1,1000,256\n"), ImportError::NotAudio},
        {dir.write("random.mp3", noise), ImportError::NotAudio},
        {dir.write("empty.wav", ""), ImportError::NotAudio},
        {dir.file("nothing-here.ogg"), ImportError::FileMissing},
        {dir.dir(), ImportError::FileMissing},
        {"", ImportError::FileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new decoder for each case keeps a failed open from influencing the next one.
        AudioDecoder decoder;
        EXPECT_EQ(decoder.open(c.path), c.expected);
    }
}

}  // namespace
