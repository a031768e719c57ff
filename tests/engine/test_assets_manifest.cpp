// Every file of the generated assets' manifest, opened the way the game opens
// it: pictures through the SDL renderer and the texture cache, fonts through
// labels and FreeType, particle files through ParticleSystem, sounds and music
// through SDL_mixer on the dummy audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Particles.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

struct Entry {
    std::string kind, name, detail;
};

std::string assetsDir() { return std::string(TEST_ASSETS_DIR) + "/"; }

// "<kind>\t<name>\t<detail>" per line; "#" lines are comments.
std::vector<Entry> readManifest() {
    std::vector<Entry> out;
    std::ifstream in(assetsDir() + "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) {
            out.push_back({"malformed", line, ""});
            continue;
        }
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

std::vector<Entry> ofKind(const std::vector<Entry>& all, const std::string& kind) {
    std::vector<Entry> out;
    for (const Entry& e : all)
        if (e.kind == kind) out.push_back(e);
    return out;
}

class AssetsManifest : public ::testing::Test {
protected:
    void SetUp() override {
        entries = readManifest();
        ASSERT_FALSE(entries.empty()) << "no manifest in " << assetsDir() << " (build the assets target)";
        savedAssets = FileUtils::assetsDir();
        FileUtils::setAssetsDir(assetsDir());
        GLView::shared().setFrameSize(480, 320);
        GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        renderer = SdlRenderer::createOffscreen(480, 320);
        ASSERT_NE(renderer, nullptr);
        setRenderer(renderer.get());
        Log::startCapture();
        Log::takeCaptured();
    }
    void TearDown() override {
        AutoreleasePool::shared().drain();
        TextureCache::shared().removeAll();
        setRenderer(nullptr);
        renderer.reset();
        FileUtils::setAssetsDir(savedAssets);
    }
    // Log lines since the last call that contain text.
    std::vector<std::string> loggedWith(const std::string& text) {
        std::vector<std::string> out;
        for (const LogEntry& e : Log::takeCaptured())
            if (e.text.find(text) != std::string::npos) out.push_back(e.text);
        return out;
    }

    std::vector<Entry> entries;
    std::string savedAssets;
    std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(AssetsManifest, ListsFilesOfEveryKindThatExist) {
    std::map<std::string, int> kinds;
    for (const Entry& e : entries) {
        ++kinds[e.kind];
        EXPECT_TRUE(FileUtils::exists(assetsDir() + e.name)) << e.name << " is listed but missing";
    }
    EXPECT_EQ(kinds.count("malformed"), 0u);
    // 15 levels x (backdrop, upper layer, 15 objects, 15 panel pictures) at least.
    EXPECT_GE(kinds["image"], 15 * 32);
    EXPECT_EQ(kinds["font"], 5);  // the game's four and the engine's default
    EXPECT_EQ(kinds["particle"], 3);
    EXPECT_EQ(kinds["sound"] + kinds["music"], 11);
}

TEST_F(AssetsManifest, PicturesDecodeAtTheirListedSizeAndShowSomething) {
    auto pictures = ofKind(entries, "image");
    ASSERT_FALSE(pictures.empty());
    for (const Entry& e : pictures) {
        Texture* t = TextureCache::shared().addImage(e.name);
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_FALSE(t->isPlaceholder) << e.name << " did not decode";
        EXPECT_EQ(std::to_string(t->width()) + "x" + std::to_string(t->height()), e.detail) << e.name;
        Image img = renderer->readTexture(t);
        ASSERT_EQ(img.rgba.size(), size_t(t->width()) * t->height() * 4) << e.name;
        size_t visible = 0;
        for (size_t i = 3; i < img.rgba.size(); i += 4) visible += img.rgba[i] > 16;
        // Even the frame and the particles cover a few per cent of their picture.
        EXPECT_GT(visible, img.rgba.size() / 4 / 50) << e.name << " is (almost) blank";
        TextureCache::shared().removeAll();
    }
    EXPECT_EQ(loggedWith("missing file"), std::vector<std::string>{});
}

TEST_F(AssetsManifest, FontsOpenAsTheirFamilyAndHaveTheGlyphsTheGameWrites) {
    auto fonts = ofKind(entries, "font");
    ASSERT_EQ(fonts.size(), 5u);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // What the game writes in each font: countdown, score and hint count in the
    // level fonts (a score can go below zero), titles in GROBOLD, "+10", "-5"
    // and the messages in Helvetica, any text in the alert view's font and in
    // the default font, which stands in for any of them missing.
    const std::string digits = "0123456789: -";
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::map<std::string, std::string> needs = {
        {"GROBOLD.ttf", digits + letters},
        {"Cheeseburger.ttf", digits},
        {"Helvetica.ttf", digits + "+" + letters},
        {"angrybirdsregular.ttf", digits + letters + ".,!?'"},
        {"DejaVuSans.ttf", digits + "+" + letters + ".,!?'"},
    };
    for (const Entry& f : fonts) {
        FT_Face font = nullptr;
        ASSERT_EQ(FT_New_Face(library, (assetsDir() + f.name).c_str(), 0, &font), 0) << f.name;
        const char* family = font->family_name;
        EXPECT_EQ(std::string(family ? family : ""), f.detail) << f.name;
        ASSERT_EQ(needs.count(f.name), 1u) << f.name;
        std::string lacking;
        for (char c : needs.at(f.name))
            if (FT_Get_Char_Index(font, FT_ULong(uint8_t(c))) == 0) lacking += c;
        EXPECT_EQ(lacking, "") << f.name << " lacks glyphs";
        FT_Done_Face(font);

        // The game names the font without its extension.
        std::string name = f.name.substr(0, f.name.size() - 4);
        Label* label = Label::create("03:00", name, 30);
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->getContentSize().width, 30) << name;
        EXPECT_GT(label->getContentSize().height, 20) << name;
    }
    FT_Done_FreeType(library);
    EXPECT_EQ(loggedWith("missing file"), std::vector<std::string>{});
}

struct BurstCase {
    const char* file;
    unsigned minPeak;   // particles alive at the busiest moment
    float minSeconds;   // the system is still there at least this long
    float maxSeconds;   // and has removed itself by then
};

TEST_F(AssetsManifest, ParticleFilesRunAndRemoveThemselves) {
    // A burst at a find, a glow that shows the hint for its duration, and a
    // golden celebration that fills the 3 s before the completed screen.
    const BurstCase cases[] = {
        {"star.plist", 20, 0.3f, 2.0f},
        {"hint.plist", 20, 1.0f, 4.5f},
        {"Partical_gloden.plist", 150, 2.0f, 6.0f},
    };
    auto files = ofKind(entries, "particle");
    ASSERT_EQ(files.size(), std::size(cases));
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto listed = std::find_if(files.begin(), files.end(), [&](const Entry& e) { return e.name == c.file; });
        ASSERT_NE(listed, files.end());
        ParticleDefinition def = loadParticleDefinition(c.file);
        ASSERT_TRUE(def.valid);
        EXPECT_EQ(def.textureFileName, listed->detail);
        Texture* tex = TextureCache::shared().addImage(def.textureFileName);
        EXPECT_FALSE(tex->isPlaceholder);

        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
        Scene* scene = Scene::create();
        ParticleSystem* ps = ParticleSystem::create(c.file);
        ASSERT_NE(ps, nullptr);
        ASSERT_FALSE(ps->isEmptyDefinition());
        ps->retain();
        ps->setPosition(Point(240, 160));
        scene->addChild(ps);
        Director::shared().runWithScene(scene);
        unsigned peak = 0;
        float gone = -1;
        for (int frame = 1; frame <= 60 * 8 && gone < 0; ++frame) {
            Director::shared().drawFrame(1.0f / 60);
            peak = std::max(peak, ps->particleCount());
            if (!ps->getParent()) gone = frame / 60.0f;
        }
        EXPECT_GE(peak, c.minPeak);
        EXPECT_GE(gone, c.minSeconds) << "removed after " << gone << " s";
        EXPECT_LE(gone, c.maxSeconds) << "removed after " << gone << " s";
        EXPECT_GT(gone, 0) << "never removed itself";
        ps->release();
        Director::shared().reset();
    }
    EXPECT_EQ(loggedWith("particle file"), std::vector<std::string>{});
    EXPECT_EQ(loggedWith("missing file"), std::vector<std::string>{});
}

// SDL_mixer on the dummy driver, opened for this test and closed after it.
class MixerOpen {
public:
    MixerOpen() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) != 0) return;
        open = true;
        Mix_QuerySpec(&freq, &format, &channels);
    }
    ~MixerOpen() {
        if (open) Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open = false;
    int freq = 0, channels = 0;
    Uint16 format = 0;
};

// Peak of |sample| over [from, to) frames of a signed 16-bit chunk, as a fraction of full scale.
double peak(const Mix_Chunk* c, int channels, size_t from, size_t to) {
    const int16_t* s = reinterpret_cast<const int16_t*>(c->abuf);
    size_t frames = c->alen / 2 / size_t(channels);
    to = std::min(to, frames);
    int m = 0;
    for (size_t i = from * channels; i < to * channels; ++i) m = std::max(m, std::abs(int(s[i])));
    return m / 32768.0;
}

TEST_F(AssetsManifest, SoundsAndMusicDecodeAtTheirLength) {
    MixerOpen mixer;
    ASSERT_TRUE(mixer.open) << Mix_GetError();
    ASSERT_EQ(mixer.format, AUDIO_S16SYS);
    auto sounds = ofKind(entries, "sound");
    auto music = ofKind(entries, "music");
    ASSERT_FALSE(sounds.empty());
    ASSERT_FALSE(music.empty());
    const double bytesPerSecond = double(mixer.freq) * mixer.channels * 2;
    for (const Entry& e : sounds) {
        Mix_Chunk* c = Mix_LoadWAV((assetsDir() + e.name).c_str());
        ASSERT_NE(c, nullptr) << e.name << ": " << Mix_GetError();
        double seconds = c->alen / bytesPerSecond;
        double listed = std::atof(e.detail.c_str());
        // MP3 adds the encoder's delay and padding, some tens of milliseconds.
        EXPECT_NEAR(seconds, listed + (e.name.size() > 4 && e.name.ends_with(".mp3") ? 0.05 : 0), 0.08) << e.name;
        EXPECT_GT(peak(c, mixer.channels, 0, SIZE_MAX), 0.2) << e.name << " is (almost) silent";
        Mix_FreeChunk(c);
    }
    for (const Entry& e : music) {
        Mix_Music* m = Mix_LoadMUS((assetsDir() + e.name).c_str());
        ASSERT_NE(m, nullptr) << e.name << ": " << Mix_GetError();
        EXPECT_NEAR(Mix_MusicDuration(m), std::atof(e.detail.c_str()), 0.15) << e.name;
        Mix_FreeMusic(m);

        // Looping joins the end to the start: both must be quiet, or the seam clicks.
        Mix_Chunk* c = Mix_LoadWAV((assetsDir() + e.name).c_str());
        ASSERT_NE(c, nullptr) << e.name << ": " << Mix_GetError();
        size_t frames = c->alen / 2 / size_t(mixer.channels);
        size_t ms20 = size_t(mixer.freq) / 50;
        double loud = peak(c, mixer.channels, 0, frames);
        EXPECT_GT(loud, 0.2) << e.name;
        EXPECT_LT(peak(c, mixer.channels, frames - ms20, frames), 0.03 * loud) << e.name << " ends loud";
        EXPECT_LT(peak(c, mixer.channels, 0, ms20 / 20), 0.15 * loud) << e.name << " starts with a jump";
        Mix_FreeChunk(c);
    }
}

// Lossy coding adds overshoot to what the generator wrote; a file mastered to
// full scale then clips on the device. Every decoded file keeps clear of the
// rails, with no sample at full scale.
TEST_F(AssetsManifest, SoundsAndMusicDecodeWithoutClipping) {
    MixerOpen mixer;
    ASSERT_TRUE(mixer.open) << Mix_GetError();
    ASSERT_EQ(mixer.format, AUDIO_S16SYS);
    std::vector<Entry> all = ofKind(entries, "sound");
    for (const Entry& e : ofKind(entries, "music")) all.push_back(e);
    ASSERT_GE(all.size(), 11u);
    for (const Entry& e : all) {
        Mix_Chunk* c = Mix_LoadWAV((assetsDir() + e.name).c_str());
        ASSERT_NE(c, nullptr) << e.name << ": " << Mix_GetError();
        const int16_t* s = reinterpret_cast<const int16_t*>(c->abuf);
        size_t n = c->alen / 2, atRail = 0;
        for (size_t i = 0; i < n; ++i) atRail += (s[i] >= 32767 || s[i] <= -32767) ? 1 : 0;
        double loud = peak(c, mixer.channels, 0, SIZE_MAX);
        EXPECT_EQ(atRail, 0u) << e.name << " clips";
        EXPECT_LT(loud, 0.95) << e.name << " leaves no headroom";
        Mix_FreeChunk(c);
    }
}

}  // namespace
