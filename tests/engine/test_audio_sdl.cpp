// The SDL_mixer audio engine on SDL's dummy sound driver: OGG and MP3 files
// made here from a synthesised tone (skipped when the encoders are missing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/sdl/SdlAudio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes a mono 16-bit PCM file: a 44-byte header, then two bytes a sample. For 2.0 seconds at
// 22050 Hz that is 44100 samples, so the data chunk holds 88200 bytes and the RIFF size field
// reads 88236. Numbers go out in the host's byte order, and WAV wants little-endian, so this
// relies on a little-endian host.
void writeWav(const fs::path& path, double seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = uint32_t(rate * seconds);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header remain, plus the
    // samples.
    u32(36 + samples * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes a second, which must agree with the block size of 2 and the 16 bits written next.
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(samples * 2);
    // The sine goes through int16_t first because half of its values are negative, and converting
    // a negative double straight to an unsigned type is undefined. The peak of 8000 stays well
    // inside the 16-bit range.
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate))));
}

class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to be set before an engine opens the device; the 1 replaces a driver already chosen
        // in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = new fs::path(fs::temp_directory_path() / ("sdl_audio_" + std::to_string(::getpid())));
        fs::create_directories(*dir_);
        writeWav(*dir_ / "tone.wav", 2.0);
        std::string wav = (*dir_ / "tone.wav").string();
        // The shell gives a non-zero status both when the encoder is not installed and when it
        // fails, so either case leaves the flag false. The quotes keep a path with spaces as one
        // argument.
        haveOgg_ = std::system(("oggenc -Q -o '" + (*dir_ / "tone.ogg").string() + "' '" + wav + "' 2>/dev/null").c_str()) == 0;
        haveMp3_ = std::system(("lame --quiet '" + wav + "' '" + (*dir_ / "tone.mp3").string() + "' 2>/dev/null").c_str()) == 0;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    void SetUp() override {
        // Skips before anything is changed. TearDown still runs after a skip and then finds no
        // engine and an empty previousAssets_, so it does nothing.
        if (!haveOgg_ || !haveMp3_) GTEST_SKIP() << "oggenc or lame missing";
        previousAssets_ = FileUtils::assetsDir();
        FileUtils::setAssetsDir(dir_->string());
        Log::startCapture();
        // Throws away lines captured so far, so a test counts just those from its own engine, the
        // constructor's included.
        Log::takeCaptured();
        audio_ = std::make_unique<SdlAudioEngine>();
        ASSERT_TRUE(audio_->isOpen()) << "the dummy driver always opens";
    }
    void TearDown() override {
        // The engine goes first, while the assets directory it was used with is still set.
        audio_.reset();
        if (!previousAssets_.empty()) FileUtils::setAssetsDir(previousAssets_);
    }

    // Static because the suite makes the files once and its tests share them.
    static fs::path* dir_;
    static bool haveOgg_, haveMp3_;
    std::string previousAssets_;
    std::unique_ptr<SdlAudioEngine> audio_;
};

fs::path* SdlAudioTest::dir_ = nullptr;
bool SdlAudioTest::haveOgg_ = false;
bool SdlAudioTest::haveMp3_ = false;

}  // namespace

// Plays the same file twice at once, so ids and channels must belong to the playing sound and not
// to the file.
TEST_F(SdlAudioTest, EffectsOfBothFormatsPlayWithTheirOwnIds) {
    for (const char* file : {"tone.ogg", "tone.mp3"}) {
        SCOPED_TRACE(file);
        unsigned a = audio_->playEffect(file, false);
        unsigned b = audio_->playEffect(file, true);
        ASSERT_GT(a, 0u);
        ASSERT_GT(b, 0u);
        EXPECT_NE(a, b);
        EXPECT_GE(audio_->channelOf(a), 0);
        EXPECT_NE(audio_->channelOf(a), audio_->channelOf(b));

        audio_->stopEffect(a);
        EXPECT_EQ(audio_->channelOf(a), -1) << "a stopped effect has no channel";
        EXPECT_GE(audio_->channelOf(b), 0) << "stopping one leaves the other";
        audio_->pauseEffect(b);
        audio_->resumeEffect(b);
        EXPECT_GE(audio_->channelOf(b), 0);
        audio_->stopAllEffects();
        EXPECT_EQ(audio_->channelOf(b), -1);
        audio_->stopEffect(a);  // an id that has ended is ignored
    }
    // Also shows that stopping the ended id above was silent, not just harmless.
    EXPECT_TRUE(Log::takeCaptured().empty());
}

TEST_F(SdlAudioTest, MusicPlaysPausesResumesAndStops) {
    // The second file begins with no music loaded only because the first pass ends with a
    // releasing stop.
    for (const char* file : {"tone.mp3", "tone.ogg"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(audio_->willPlayBackgroundMusic());
        audio_->preloadBackgroundMusic(file);
        EXPECT_TRUE(audio_->willPlayBackgroundMusic());
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        audio_->playBackgroundMusic(file, true);
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        audio_->pauseBackgroundMusic();
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        audio_->resumeBackgroundMusic();
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        audio_->rewindBackgroundMusic();
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        audio_->stopBackgroundMusic(false);
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        EXPECT_TRUE(audio_->willPlayBackgroundMusic()) << "stopping without releasing keeps the music";
        audio_->stopBackgroundMusic(true);
        EXPECT_FALSE(audio_->willPlayBackgroundMusic());
    }
}

// Values outside 0 to 1 are pulled to the nearer end, so 10 reads back as 1 and -1 as 0, for music
// and effects alike.
TEST_F(SdlAudioTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float set, want;
    };
    const Case cases[] = {{0.5f, 0.5f}, {10.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        audio_->setBackgroundMusicVolume(c.set);
        audio_->setEffectsVolume(c.set);
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), c.want) << "set " << c.set;
        EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), c.want) << "set " << c.set;
    }
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesGiveNoIdAndOneLineEach) {
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is played.
    std::ofstream(*dir_ / "broken.ogg") << "not an ogg file";
    EXPECT_EQ(audio_->playEffect("nothere.ogg", false), 0u);
    EXPECT_EQ(audio_->playEffect("nothere.ogg", false), 0u);
    EXPECT_EQ(audio_->playEffect("broken.ogg", false), 0u);
    audio_->playBackgroundMusic("nothere.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    auto lines = Log::takeCaptured();
    // Four failed calls but three lines: the second request for nothere.ogg adds none. The lines
    // are indexed below, hence the ASSERT.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "missing file: nothere.ogg");
    EXPECT_NE(lines[1].text.find("broken.ogg"), std::string::npos);
    EXPECT_EQ(lines[2].text, "missing file: nothere.mp3");

    audio_->preloadEffect("tone.ogg");
    audio_->unloadEffect("tone.ogg");
    EXPECT_GT(audio_->playEffect("tone.ogg", false), 0u) << "an unloaded effect loads again";
}
