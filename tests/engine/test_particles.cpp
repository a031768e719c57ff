// Particle definitions (the plist reader, limits, clamping) and the particle
// system (emission, motion, ending, drawing, determinism).
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/render/DrawTypes.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Particles.h"
#include "engine/scene/SceneRoot.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// A plist of the given keys; values are written as <real> unless they start
// with '<' (a ready-made value element).
std::string plist(const std::map<std::string, std::string>& keys) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    // Values go in as they are, without escaping, so a caller with special characters must write
    // the entity itself, as in "star &amp; dot.png". The map also sorts the keys, so the order in
    // the file is alphabetical and not the order in the test.
    for (const auto& [k, v] : keys) {
        s << "  <key>" << k << "</key>\n  ";
        // The check for an empty value comes first because `v[0]` is read next; an empty value
        // ends up as an empty <real> element.
        if (!v.empty() && v[0] == '<') s << v << "\n";
        else s << "<real>" << v << "</real>\n";
    }
    s << "</dict>\n</plist>\n";
    return s.str();
}

// One particle flying right at 100 points/s forever, no spread: positions are
// exact functions of time.
std::map<std::string, std::string> straightShot() {
    // At 1000 particles a second, a single step of 1/60 s owes about 16, so the one place in the
    // pool is filled by the first update. The life of 100 s outlasts the tests that keep it, and a
    // finish size of -1 keeps the quad at 8 points throughout.
    return {{"maxParticles", "1"},      {"duration", "-1"},      {"particleLifespan", "100"},
            {"emissionRate", "1000"},   {"angle", "0"},          {"speed", "100"},
            {"startParticleSize", "8"}, {"finishParticleSize", "-1"}};
}

// Five particles at most, emitted for 0.5 s, each living 0.25 s.
std::map<std::string, std::string> shortBurst() {
    // 20 a second times a life of 0.25 s is 5 alive at once, so the pool is just large enough. The
    // last particle is gone about 0.75 s after the start, which the frame counts in the tests rely
    // on.
    auto k = straightShot();
    k["maxParticles"] = "5";
    k["duration"] = "0.5";
    k["particleLifespan"] = "0.25";
    k["emissionRate"] = "20";
    return k;
}

// Gives each test an assets directory of its own, a fixed random seed and a freshly reset director
// with a view. Tests either step a system by hand with `update` and inspect what `draw` recorded,
// or put it into a scene and let `runFrames` drive it through the director.
class ParticleTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        dir_ = makeTempDir();
        FileUtils::setAssetsDir(dir_);
        // The seed is fixed before a system exists, so spreads in position, speed or life come out
        // the same on each run.
        Random::seed(1234);
        // The view is handed over after the reset, so that the reset cannot undo it.
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
    }
    // Undone in the reverse order of the set-up: the director lets go of its scene while the base
    // fixture is still in place, and the random source returns to the system's so the fixed seed
    // does not leak into other tests.
    void TearDown() override {
        Director::shared().reset();
        Random::useSystem();
        SceneTest::TearDown();
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is read. The name is appended directly to `dir_`, and binary mode keeps the bytes
    // exactly as the test gave them.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    // Each call overwrites the same p.plist, so log lines from any system loaded this way carry
    // that name.
    ParticleSystem* load(const std::map<std::string, std::string>& keys) {
        write("p.plist", plist(keys));
        return ParticleSystem::create("p.plist");
    }
    // Runs a scene holding node for n frames of 1/60 s.
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) Director::shared().drawFrame(1.0f / 60);
    }
    std::string dir_;
};

TEST_F(ParticleTest, ReadsEveryKeyOfTheFormat) {
    // Nearly every value differs from the others and from its default, so two fields swapped in
    // the reader would show up. The last key is one the reader does not know and holds nested
    // containers: it has to be skipped whole, leaving the file valid.
    std::map<std::string, std::string> k = {
        {"emitterType", "<integer>1</integer>"},
        {"duration", "2.5"},
        {"maxParticles", "<integer>300</integer>"},
        {"emissionRate", "40"},
        {"particleLifespan", "1.5"},
        {"particleLifespanVariance", "0.25"},
        {"angle", "45"},
        {"angleVariance", "10"},
        {"speed", "120"},
        {"speedVariance", "20"},
        {"gravityx", "-3"},
        {"gravityy", "-98"},
        {"radialAcceleration", "5"},
        {"radialAccelVariance", "1"},
        {"tangentialAcceleration", "7"},
        {"tangentialAccelerationVariance", "2"},
        {"startParticleSize", "32"},
        {"startParticleSizeVariance", "4"},
        {"finishParticleSize", "8"},
        {"finishParticleSizeVariance", "3"},
        {"startColorRed", "0.9"},
        {"startColorGreen", "0.8"},
        {"startColorBlue", "0.1"},
        {"startColorAlpha", "1"},
        {"startColorVarianceRed", "0.05"},
        {"finishColorRed", "1"},
        {"finishColorGreen", "0.5"},
        {"finishColorBlue", "0"},
        {"finishColorAlpha", "0"},
        {"finishColorVarianceAlpha", "0.2"},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"},
        {"textureFileName", "<string>star &amp; dot.png</string>"},
        {"sourcePositionVariancex", "12"},
        {"sourcePositionVariancey", "6"},
        {"maxRadius", "90"},
        {"maxRadiusVariance", "9"},
        {"minRadius", "4"},
        {"rotatePerSecond", "180"},
        {"rotatePerSecondVariance", "30"},
        {"rotationStart", "15"},
        {"rotationEnd", "270"},
        {"autoRemoveOnFinish", "<true/>"},
        {"someUnknownKey", "<dict><key>x</key><array><real>1</real></array></dict>"},
    };
    std::string error;
    ParticleDefinition d = parseParticleDefinition(plist(k), &error);
    // A failed parse stops the test here and prints the reader's reason, instead of dozens of
    // wrong fields below.
    ASSERT_TRUE(d.valid) << error;
    EXPECT_EQ(d.emitterType, ParticleDefinition::EmitterType::Radial);
    EXPECT_FLOAT_EQ(d.duration, 2.5f);
    EXPECT_EQ(d.maxParticles, 300u);
    EXPECT_FLOAT_EQ(d.emissionRate, 40);
    EXPECT_FLOAT_EQ(d.life, 1.5f);
    EXPECT_FLOAT_EQ(d.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(d.angle, 45);
    EXPECT_FLOAT_EQ(d.angleVar, 10);
    EXPECT_FLOAT_EQ(d.speed, 120);
    EXPECT_FLOAT_EQ(d.speedVar, 20);
    EXPECT_TRUE(near(d.gravity, Point(-3, -98)));
    EXPECT_FLOAT_EQ(d.radialAccel, 5);
    EXPECT_FLOAT_EQ(d.radialAccelVar, 1);
    EXPECT_FLOAT_EQ(d.tangentialAccel, 7);
    EXPECT_FLOAT_EQ(d.tangentialAccelVar, 2);
    EXPECT_FLOAT_EQ(d.startSize, 32);
    EXPECT_FLOAT_EQ(d.startSizeVar, 4);
    EXPECT_FLOAT_EQ(d.endSize, 8);
    EXPECT_FLOAT_EQ(d.endSizeVar, 3);
    EXPECT_FLOAT_EQ(d.startColor.r, 0.9f);
    EXPECT_FLOAT_EQ(d.startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(d.startColor.b, 0.1f);
    EXPECT_FLOAT_EQ(d.startColorVar.r, 0.05f);
    EXPECT_FLOAT_EQ(d.endColor.g, 0.5f);
    EXPECT_FLOAT_EQ(d.endColor.a, 0);
    EXPECT_FLOAT_EQ(d.endColorVar.a, 0.2f);
    // The two blend numbers are kept as read and turned into a mode on request; the pair 770 and 1
    // gives additive.
    EXPECT_EQ(d.blendMode(), BlendMode::Additive);
    // The file holds "&amp;", so this also checks that entities in strings are decoded.
    EXPECT_EQ(d.textureFileName, "star & dot.png");
    EXPECT_TRUE(near(d.sourcePosVar, Point(12, 6)));
    EXPECT_FLOAT_EQ(d.maxRadius, 90);
    EXPECT_FLOAT_EQ(d.maxRadiusVar, 9);
    EXPECT_FLOAT_EQ(d.minRadius, 4);
    EXPECT_FLOAT_EQ(d.rotatePerSecond, 180);
    EXPECT_FLOAT_EQ(d.rotatePerSecondVar, 30);
    EXPECT_FLOAT_EQ(d.startSpin, 15);
    EXPECT_FLOAT_EQ(d.endSpin, 270);
    EXPECT_TRUE(d.autoRemoveOnFinish);
}

TEST_F(ParticleTest, DefaultsAndDerivedValues) {
    // With no emissionRate given, the rate is derived as maxParticles / life: 50 / 2 = 25 a
    // second, just enough to replace the particles that die.
    ParticleDefinition d = parseParticleDefinition(plist({{"maxParticles", "50"}, {"particleLifespan", "2"}}), nullptr);
    ASSERT_TRUE(d.valid);
    EXPECT_FLOAT_EQ(d.duration, -1);
    EXPECT_FLOAT_EQ(d.emissionRate, 25) << "without emissionRate the pool is refilled as particles die";
    EXPECT_FLOAT_EQ(d.endSize, -1);
    EXPECT_FALSE(d.autoRemoveOnFinish);
    EXPECT_EQ(d.blendMode(), BlendMode::Alpha);
    EXPECT_TRUE(d.textureFileName.empty());
}

TEST_F(ParticleTest, BlendFactorsMapToModes) {
    // The definition is filled in by hand here, so the mapping is tested apart from the reader.
    // The last pair, 774 and 0, equals none of the rows before it and falls back to Alpha.
    struct Case {
        int src, dst;
        BlendMode want;
    } cases[] = {
        {770, 771, BlendMode::Alpha},   {1, 771, BlendMode::Premultiplied}, {770, 1, BlendMode::Additive},
        {1, 1, BlendMode::Additive},    {1, 0, BlendMode::None},            {774, 0, BlendMode::Alpha},
    };
    for (const Case& c : cases) {
        ParticleDefinition d;
        d.blendSource = c.src;
        d.blendDestination = c.dst;
        EXPECT_EQ(d.blendMode(), c.want) << "factors " << c.src << ", " << c.dst;
    }
}

TEST_F(ParticleTest, OutOfRangeValuesAreClamped) {
    // These values are out of range but finite, so they are pulled to the nearest usable value and
    // the file stays valid: colours to 0..1, life, start size and variance to 0. NaN, infinity and
    // a bad maxParticles are refused instead, as a later test shows.
    ParticleDefinition d = parseParticleDefinition(plist({{"maxParticles", "10"},
                                                          {"particleLifespan", "-4"},
                                                          {"startColorRed", "3"},
                                                          {"startColorGreen", "-1"},
                                                          {"startParticleSize", "-20"},
                                                          {"finishParticleSize", "-7"},
                                                          {"speedVariance", "-5"},
                                                          {"duration", "-3"}}),
                                                   nullptr);
    ASSERT_TRUE(d.valid);
    EXPECT_FLOAT_EQ(d.life, 0);
    EXPECT_FLOAT_EQ(d.startColor.r, 1);
    EXPECT_FLOAT_EQ(d.startColor.g, 0);
    EXPECT_FLOAT_EQ(d.startSize, 0);
    EXPECT_FLOAT_EQ(d.endSize, -1) << "any negative finish size means: keep the start size";
    EXPECT_FLOAT_EQ(d.speedVar, 0);
    // Like the finish size, any negative duration becomes the one marker value -1, here from -3.
    EXPECT_FLOAT_EQ(d.duration, -1);
    // No emissionRate is given and life was clamped to 0, so the plain division would be 10 / 0,
    // an infinite rate.
    EXPECT_TRUE(std::isfinite(d.emissionRate));
}

// Numbers are read in the from_chars syntax whatever the global locale says
// (here one with a decimal comma), the same with libstdc++ and libc++.
TEST_F(ParticleTest, NumbersReadTheSameInAnyLocale) {
    // A number formatter that took its decimal point from the global locale would read "0,5" and
    // stop at the point in "0.1"; the table expects the opposite of both.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it. `global` returns the locale it replaces, which
    // is kept so the end of the test can put it back; the checks in between are EXPECTs, so a
    // failed one does not skip that step.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.1", true, 0.1},       {" -2.5e3 ", true, -2500}, {"+7", true, 7},       {".5", true, 0.5},
        {"5.", true, 5},          {"1E-2", true, 0.01},      {"-0", true, -0.0},    {"1e308", true, 1e308},
        {"INF", true, HUGE_VAL},  {"-infinity", true, -HUGE_VAL},
        {"0,5", false, 0},        {"1e999", false, 0},       {"0x10", false, 0},    {"1e", false, 0},
        {"e5", false, 0},         {".", false, 0},           {"--1", false, 0},     {"-+1", false, 0},
        {"1 2", false, 0},        {"infinit", false, 0},     {"nan(", false, 0},    {"", false, 0},
    };
    // Surrounding spaces and one leading plus are accepted, though `from_chars` takes neither by
    // itself. The whole text has to be a number, so "1 2", "1e" and "0x10" fail, and "1e999" fails
    // because it does not fit a double.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlistDict dict;
        std::string error;
        const bool ok = parsePlistDict(std::string("<plist><dict><key>v</key><real>") + c.text + "</real></dict></plist>",
                                       dict, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok && c.ok) {
            EXPECT_EQ(dict["v"].number, c.value);
            // -0.0 compares equal to 0.0, so the value check alone would not notice a lost minus
            // sign.
            EXPECT_EQ(std::signbit(dict["v"].number), std::signbit(c.value));
        }
    }
    PlistDict dict;
    // NaN is unequal to itself and cannot go through the table. The general plist reader lets NaN
    // and infinity pass; turning them down is left to the particle definition.
    EXPECT_TRUE(parsePlistDict("<plist><dict><key>v</key><real>-nan(x1)</real></dict></plist>", dict, nullptr));
    EXPECT_TRUE(std::isnan(dict["v"].number));
    std::locale::global(before);
}

// Every one of these must give one log line, an empty system and no crash.
TEST_F(ParticleTest, UnusableFilesGiveOneLineAndAnEmptySystem) {
    // 200 dictionaries opened inside each other and never closed. The reader must give up on the
    // depth or the missing end without running out of stack.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<dict><key>k</key>";
    // Cutting a file that is known to be good in half makes the truncation its one defect.
    std::string valid = plist(straightShot());
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "maxParticles = 10"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"unterminated tag", "<plist><dict><key>maxParticles</key><real>10</real"},
        {"array at the top", "<plist><array><real>1</real></array></plist>"},
        {"key without value", "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"value without key", "<plist><dict><real>5</real></dict></plist>"},
        {"mismatched close", "<plist><dict><key>a</key><real>1</integer></dict></plist>"},
        {"no maxParticles", plist({{"duration", "1"}})},
        {"negative maxParticles", plist({{"maxParticles", "-5"}})},
        {"huge maxParticles", plist({{"maxParticles", "4000000000"}})},
        {"just over the cap", plist({{"maxParticles", "10001"}})},
        {"NaN", plist({{"maxParticles", "10"}, {"speed", "nan"}})},
        {"infinity", plist({{"maxParticles", "10"}, {"gravityy", "-inf"}})},
        {"overflowing number", plist({{"maxParticles", "10"}, {"angle", "1e999"}})},
        {"not a number", plist({{"maxParticles", "10"}, {"angle", "12degrees"}})},
        {"negative emission rate", plist({{"maxParticles", "10"}, {"emissionRate", "-1"}})},
        {"bad emitter type", plist({{"maxParticles", "10"}, {"emitterType", "7"}})},
        {"bad entity", "<plist><dict><key>a&bogus;</key><real>1</real></dict></plist>"},
        {"nesting bomb", "<plist><dict><key>x</key>" + deep},
        {"over 1 MB", plist({{"maxParticles", "10"}, {"textureFileName", "<string>" + std::string(1100000, 'a') + "</string>"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("bad.plist", c.text);
        // Both stores of log lines are emptied, so the counts below belong to this case alone and
        // not to the one before.
        Log::takeCaptured();
        log_.clear();
        // Creation does not return null for a bad file. The caller gets a system that holds
        // nothing, so game code can add it to a scene without a check.
        ParticleSystem* ps = ParticleSystem::create("bad.plist");
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->isEmptyDefinition());
        EXPECT_FALSE(ps->isActive());
        int lines = 0;
        // `rfind` with position 0 tests for a prefix, so this counts the lines that begin with the
        // file's name. The check on the total then rules out any additional line.
        for (const LogEntry& e : logLines())
            if (e.text.rfind("particle file bad.plist: ", 0) == 0) ++lines;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(logLines().size(), 1u) << "exactly one line in all";
        // An empty system must also stand being updated and drawn like any other: no particles
        // appear and no draw call is made.
        for (int i = 0; i < 10; ++i) ps->update(0.1f);
        EXPECT_EQ(ps->particleCount(), 0u);
        renderer.setRecording(true);
        renderer.clearRecords();
        ps->draw(renderer, AffineTransform::identity(), 1);
        EXPECT_TRUE(renderer.draws().empty());
    }
}

// Unlike the broken files, this one does not exist at all. The loader may not add a second line of
// its own to the one about the particle file.
TEST_F(ParticleTest, MissingFileIsOneLine) {
    ParticleSystem* ps = ParticleSystem::create("nowhere.plist");
    EXPECT_TRUE(ps->isEmptyDefinition());
    EXPECT_EQ(logged("particle file nowhere.plist: missing file"), 1);
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ParticleTest, MaximumIsAcceptedAtTheCap) {
    // 10000 is the largest count accepted; 10001 is refused in the table of unusable files. One
    // step of 0.1 s at this rate owes 100 million particles, so the pool limit has to hold inside
    // a single update.
    ParticleSystem* ps = load({{"maxParticles", "10000"}, {"particleLifespan", "5"}, {"emissionRate", "1e9"}});
    ASSERT_FALSE(ps->isEmptyDefinition());
    ps->update(0.1f);
    EXPECT_EQ(ps->particleCount(), 10000u) << "a huge rate fills the pool and stops there";
    // The second step finds the pool already full, with nobody due to die for almost 5 s, and must
    // leave the count alone.
    ps->update(0.1f);
    EXPECT_EQ(ps->particleCount(), 10000u);
}

TEST_F(ParticleTest, EmissionFollowsTheRateUpToTheMaximum) {
    // A life of 100 s outlasts the 11 s simulated, so nothing dies and the count equals what was
    // emitted.
    ParticleSystem* ps = load({{"maxParticles", "25"}, {"particleLifespan", "100"}, {"emissionRate", "10"}});
    for (int i = 0; i < 60; ++i) ps->update(1.0f / 60);
    // The tolerance of one allows for rounding when 60 steps of 1/60 s are added up.
    EXPECT_NEAR(int(ps->particleCount()), 10, 1) << "10 per second for one second";
    // After 11 s the rate alone would have given 110 particles, against room for 25.
    for (int i = 0; i < 600; ++i) ps->update(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 25u) << "never more than maxParticles";
}

TEST_F(ParticleTest, GravityModeMotionIsExact) {
    auto k = straightShot();
    k["gravityy"] = "-200";
    ParticleSystem* ps = load(k);
    renderer.setRecording(true);
    ps->update(1.0f / 60);  // born
    ASSERT_EQ(ps->particleCount(), 1u);
    for (int i = 0; i < 30; ++i) ps->update(1.0f / 60);
    renderer.clearRecords();
    ps->draw(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 1u);
    const auto& v = renderer.draws()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Vertices 0 and 3 are opposite corners of the quad, so their midpoint is the particle's
    // position whatever its size.
    float cx = (v[0].x + v[3].x) / 2, cy = (v[0].y + v[3].y) / 2;
    // A particle moves in the step that emits it too: 31 steps of 1/60 s.
    // Semi-implicit Euler: x = 100 t, y from the accumulated velocity; a
    // wrong sign or a missing dt shows at once.
    float t = 31.0f / 60;
    EXPECT_NEAR(cx, 100 * t, 0.05f);
    // The velocity changes first and then moves the particle, as in the system: y = -200/3600 * (1
    // + 2 + ... + 31) = -27.56. Moving before accelerating would give -25.83, well outside the
    // tolerance of 0.05, so the order of the two lines matters.
    float y = 0, vy = 0;
    for (int i = 0; i < 31; ++i) {
        vy += -200.0f / 60;
        y += vy / 60;
    }
    EXPECT_NEAR(cy, y, 0.05f);
    EXPECT_LT(cy, -20);
    EXPECT_NEAR(v[3].x - v[0].x, 8, 1e-3) << "quad edge = start size";
}

// Quads are compared by index before and after. That works because nobody dies within the test,
// the life being 100 s, so the drawing order has no cause to change.
TEST_F(ParticleTest, RadialAccelerationPushesAwayFromTheOrigin) {
    // Born at +-10 around the origin with no speed: radial acceleration alone
    // must move each particle outwards along its own direction.
    ParticleSystem* ps = load({{"maxParticles", "40"}, {"particleLifespan", "100"}, {"emissionRate", "1e6"},
                               {"sourcePositionVariancex", "10"}, {"sourcePositionVariancey", "10"},
                               {"radialAcceleration", "400"}});
    renderer.setRecording(true);
    // The rate owes over 16,000 particles in the first step, so all 40 are born together and have
    // the same age from then on.
    ps->update(1.0f / 60);
    ASSERT_EQ(ps->particleCount(), 40u);
    // Draws the current state and returns one centre per quad, four vertices at a time. The points
    // are copied out, so the result outlives the next `clearRecords`.
    auto centres = [&] {
        renderer.clearRecords();
        ps->draw(renderer, AffineTransform::identity(), 1);
        std::vector<Point> c;
        const auto& v = renderer.draws().at(0).vertices;
        for (size_t i = 0; i + 3 < v.size(); i += 4) c.push_back(Point((v[i].x + v[i + 3].x) / 2, (v[i].y + v[i + 3].y) / 2));
        return c;
    };
    std::vector<Point> before = centres();
    for (int i = 0; i < 30; ++i) ps->update(1.0f / 60);
    std::vector<Point> after = centres();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        float r0 = std::hypot(before[i].x, before[i].y), r1 = std::hypot(after[i].x, after[i].y);
        if (r0 < 0.5f) continue;  // too close to the origin to have a direction
        // At 400 points/s² the 30 steps add roughly 50 points, so 30 is a cautious lower limit.
        EXPECT_GT(r1, r0 + 30) << "particle " << i;
        // A positive dot product means the two directions are less than 90 degrees apart, so a
        // particle pulled through the origin to the other side fails.
        EXPECT_GT(before[i].x * after[i].x + before[i].y * after[i].y, 0) << "same direction, particle " << i;
    }
}

TEST_F(ParticleTest, RadialModeShrinksTheRadiusOverTheLife) {
    // In this mode the position comes from an angle and a radius rather than from a velocity: the
    // radius runs from maxRadius to minRadius over the life while the angle turns at
    // rotatePerSecond.
    ParticleSystem* ps = load({{"emitterType", "1"}, {"maxParticles", "1"}, {"particleLifespan", "2"},
                               {"emissionRate", "1000"}, {"angle", "0"}, {"maxRadius", "100"}, {"minRadius", "20"},
                               {"rotatePerSecond", "90"}});
    renderer.setRecording(true);
    ps->update(1.0f / 60);
    for (int i = 0; i < 60; ++i) ps->update(1.0f / 60);  // one second of a two-second life
    renderer.clearRecords();
    ps->draw(renderer, AffineTransform::identity(), 1);
    const auto& v = renderer.draws().at(0).vertices;
    Point c((v[0].x + v[3].x) / 2, (v[0].y + v[3].y) / 2);
    // The radius loses (100 - 20) / 2 = 40 points a second. The tolerance of 1 covers the step in
    // which the particle was born, worth 40 / 60 = 0.67 points.
    EXPECT_NEAR(std::hypot(c.x, c.y), 60, 1.0f) << "half way from 100 to 20";
    // Turned by about 90 degrees from the start at angle 0, i.e. (-100, 0).
    EXPECT_NEAR(std::atan2(c.y, c.x) * 180 / 3.14159265f, -90, 3);
}

TEST_F(ParticleTest, DrawsOneBatchWithColourSizeAndBlend) {
    ParticleSystem* ps = load({{"maxParticles", "3"}, {"particleLifespan", "10"}, {"emissionRate", "1000"},
                               {"startParticleSize", "20"}, {"finishParticleSize", "0"},
                               {"startColorRed", "1"}, {"startColorGreen", "0"}, {"startColorBlue", "0"},
                               {"startColorAlpha", "1"}, {"finishColorRed", "0"}, {"finishColorGreen", "0"},
                               {"finishColorBlue", "1"}, {"finishColorAlpha", "1"},
                               {"blendFuncSource", "1"}, {"blendFuncDestination", "771"}});
    renderer.setRecording(true);
    ps->update(1.0f / 60);
    ASSERT_EQ(ps->particleCount(), 3u);
    for (int i = 0; i < 300; ++i) ps->update(1.0f / 60);  // half the life
    // A translation alone, so edge lengths stay as they are and the centre shows directly whether
    // the transform was applied.
    AffineTransform move;
    move.tx = 100;
    move.ty = 50;
    renderer.clearRecords();
    ps->draw(renderer, move, 0.5f);
    ASSERT_EQ(renderer.draws().size(), 1u) << "all particles in one call";
    const auto& d = renderer.draws()[0];
    // Three particles share one draw: 4 vertices and 6 indices, two triangles, for each quad.
    EXPECT_EQ(d.vertices.size(), 12u);
    EXPECT_EQ(d.indices.size(), 18u);
    EXPECT_EQ(d.blend, BlendMode::Premultiplied);
    EXPECT_NE(d.texture, nullptr) << "a definition without a picture still draws a dot";
    const Vertex& v0 = d.vertices[0];
    EXPECT_NEAR(d.vertices[3].x - v0.x, 10, 0.2f) << "size half way from 20 to 0";
    EXPECT_NEAR((v0.x + d.vertices[3].x) / 2, 100, 0.01f) << "drawn through the node's transform";
    // Half way through, red has gone from 1 to 0.5 and blue from 0 to 0.5, both about 127 of 255.
    // Alpha is 1 at either end, so its 127 comes from the opacity argument alone, and the opacity
    // does not darken red and blue even in premultiplied mode.
    EXPECT_NEAR(v0.color.r, 127, 2);
    EXPECT_NEAR(v0.color.b, 127, 2);
    EXPECT_NEAR(v0.color.a, 127, 2) << "inherited opacity 0.5";

    // Through visit, the node's own opacity counts once.
    ps->setOpacity(128);
    renderer.clearRecords();
    ps->visit(renderer, AffineTransform::identity(), 1.0f);
    ASSERT_EQ(renderer.draws().size(), 1u);
    EXPECT_NEAR(renderer.draws()[0].vertices[0].color.a, 128, 2);
}

TEST_F(ParticleTest, SeededRunsAreIdentical) {
    // As many sources of spread as possible are switched on, since each one draws random numbers
    // and any that bypassed the seeded generator would make two runs differ.
    auto k = std::map<std::string, std::string>{
        {"maxParticles", "50"}, {"particleLifespan", "1"},  {"particleLifespanVariance", "0.5"},
        {"angle", "90"},        {"angleVariance", "180"},   {"speed", "80"},
        {"speedVariance", "40"}, {"gravityy", "-50"},       {"tangentialAcceleration", "30"},
        {"tangentialAccelVariance", "30"}, {"startColorVarianceRed", "0.5"}, {"sourcePositionVariancex", "20"}};
    // Seeding comes before loading, so random numbers used during creation are covered as well.
    // The 90 steps make 1.5 s against a life of 0.5 to 1.5 s, so particles also die and are
    // replaced within the run.
    auto run = [&](uint64_t seed) {
        Random::seed(seed);
        ParticleSystem* ps = load(k);
        for (int i = 0; i < 90; ++i) ps->update(1.0f / 60);
        renderer.setRecording(true);
        renderer.clearRecords();
        ps->draw(renderer, AffineTransform::identity(), 1);
        std::vector<float> out;
        for (const Vertex& v : renderer.draws().at(0).vertices) {
            out.push_back(v.x);
            out.push_back(v.y);
            out.push_back(v.color.r);
        }
        return out;
    };
    std::vector<float> a = run(99), b = run(99), c = run(100);
    ASSERT_FALSE(a.empty());
    // Compared bit for bit and without tolerance: the same seed and steps must repeat the same
    // arithmetic.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "the seed does drive the spread";
}

TEST_F(ParticleTest, ScheduledOnEnterAndEndsWithoutBeingRemoved) {
    auto k = shortBurst();
    Scene* scene = Scene::create();
    ParticleSystem* ps = load(k);
    scene->addChild(ps);
    Director::shared().runWithScene(scene);
    // 15 frames are 0.25 s, half of the emission time. Nothing here calls `update`, so particles
    // can only come from the scheduler that entering the stage sets up.
    runFrames(15);
    EXPECT_GT(ps->particleCount(), 0u) << "updated by the scheduler once on stage";
    EXPECT_TRUE(ps->isActive());
    // 45 frames in all, 0.75 s, are past the 0.5 s of emission; being inactive says nothing yet
    // about particles still alive.
    runFrames(30);
    EXPECT_FALSE(ps->isActive()) << "emission stops after its duration";
    // At 75 frames, 1.25 s, the last particle has been dead for about half a second.
    runFrames(30);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene) << "an ended system stays where it is";

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    // 10 frames at 20 a second owe about three particles, so the count must have left zero again.
    runFrames(10);
    EXPECT_GT(ps->particleCount(), 0u) << "a reset system emits again";
}

// Frames on demand: a system asks for every frame while it emits or has
// particles alive, and for none once it has ended, until a reset.
TEST_F(ParticleTest, AsksForFramesUntilItsLastParticleIsGone) {
    auto k = shortBurst();
    Scene* scene = Scene::create();
    ParticleSystem* ps = load(k);
    scene->addChild(ps);
    Director::shared().runWithScene(scene);
    int frames = 0;
    // `nextFrameIn` returns 0 when a frame is wanted at once and a negative value when none is
    // needed. The limit of 600 turns a system that never rests into a failed check instead of an
    // endless loop.
    for (; frames < 600 && Director::shared().nextFrameIn() == 0; ++frames) runFrames(1);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isActive());
    // 0.75 s at 60 frames a second are 45 frames. Fewer would freeze live particles on the screen;
    // up to two more are allowed for rounding.
    EXPECT_GE(frames, 45) << "0.5 s of emission and the last particle's 0.25 s";
    EXPECT_LE(frames, 47);
    EXPECT_LT(Director::shared().nextFrameIn(), 0) << "an ended system needs no frame";
    ps->resetSystem();
    EXPECT_EQ(Director::shared().nextFrameIn(), 0) << "a reset one does";
    // An endless one never rests.
    k["duration"] = "-1";
    // The first system was just reset and would ask for frames itself. It is stopped and given 30
    // frames, twice its particles' life, so that later requests come from the endless one alone.
    ps->stopSystem();
    runFrames(30);
    scene->addChild(load(k));
    runFrames(600);
    EXPECT_EQ(Director::shared().nextFrameIn(), 0);
}

TEST_F(ParticleTest, AutoRemoveOnFinishTakesItselfOff) {
    auto k = straightShot();
    // 0.1 s of emission and 0.1 s of life end after about 12 frames. The check at frame 5 falls
    // inside the emission, the one at frame 35 well after the end.
    k["duration"] = "0.1";
    k["particleLifespan"] = "0.1";
    k["autoRemoveOnFinish"] = "<true/>";
    Scene* scene = Scene::create();
    ParticleSystem* ps = load(k);
    bool gone = false;
    // Once removed, `ps` may point to a freed object, so from then on the test reads the scene and
    // this flag instead. The probe is a child of the system, so it goes when its parent does.
    Probe* probe = Probe::make(&gone);
    ps->addChild(probe);
    scene->addChild(ps);
    Director::shared().runWithScene(scene);
    runFrames(5);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    runFrames(30);
    // The system takes itself out of its parent's child list while the director is running the
    // frame, so this also checks that a node may leave during its own update.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(gone) << "removed and released at the frame's end";
}

TEST_F(ParticleTest, StopSystemLetsLiveParticlesFinish) {
    auto k = straightShot();
    k["maxParticles"] = "10";
    k["particleLifespan"] = "0.5";
    k["emissionRate"] = "100";
    ParticleSystem* ps = load(k);
    // Six steps are 0.1 s, at most 10 particles and far less than the life of 0.5 s, so the first
    // ones are still alive when the system is stopped.
    for (int i = 0; i < 6; ++i) ps->update(1.0f / 60);
    unsigned live = ps->particleCount();
    ASSERT_GT(live, 0u);
    ps->stopSystem();
    ps->update(1.0f / 60);
    EXPECT_LE(ps->particleCount(), live) << "nothing new after stop";
    // Stopping ends the emission but does not clear the pool; the particles disappear by age,
    // within the 40 steps (0.67 s) that follow.
    EXPECT_GT(ps->particleCount(), 0u);
    for (int i = 0; i < 40; ++i) ps->update(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticleTest, ALongStallIsBounded) {
    ParticleSystem* ps = load({{"maxParticles", "100"}, {"particleLifespan", "100"}, {"emissionRate", "10"},
                               {"speed", "10"}});
    ps->update(1000.0f);
    // 10 a second for 0.25 s is 2.5, so at most 3 particles. Taking the 1000 s at face value would
    // fill all 100 places at once.
    EXPECT_LE(ps->particleCount(), 3u) << "one stalled frame emits at most a quarter second's worth";
    // A NaN or negative step must not reach the emission counter, where it could stay and spoil
    // all later updates.
    ps->update(std::nanf(""));
    ps->update(-1);
    EXPECT_LE(ps->particleCount(), 3u);
}

// The window area a system's quads cover in one frame is bounded (four
// windows of 480 x 320 = 614,400 square points): a file of 10,000 particles of
// size 10,000 draws only what fits, says so once, and ordinary effects are not
// touched. Areas are the quads' bounds cut to the window.
TEST_F(ParticleTest, CoveredAreaPerFrameIsBounded) {
    // The expected counts below are worked out for a 480 x 320 window, so another size stops the
    // test here.
    ASSERT_EQ(Director::shared().getWinSize(), Size(480, 320));
    // The first three cases hit the limit, the last two do not. A total that equals the limit is
    // still drawn: 4 x 153,600 and 24 x 25,600 both make exactly 614,400.
    struct Case {
        const char* what;
        const char* size;
        Point at;        // where the system's origin is drawn
        size_t drawn;    // quads drawn of the 10,000
        bool logs;
    } cases[] = {
        // Each covers the whole window (153,600): four fit.
        {"huge at the middle", "10000", Point(240, 160), 4, true},
        // Centred on the window's corner, a quarter of each (160 x 160 =
        // 25,600) lies in it: 24 fit exactly.
        {"size 320 at the corner", "320", Point(0, 0), 24, true},
        // 100 x 100 = 10,000 each: 61 fit (610,000; a 62nd would make 620,000).
        {"size 100 at the middle", "100", Point(240, 160), 61, true},
        // Entirely off the window: they cover nothing, so none is held back.
        {"huge far to the right", "10000", Point(1.0e6f, 160), 10000, false},
        // 2 x 2 = 4 each: 40,000 in all.
        {"small ones", "2", Point(240, 160), 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No speed and no position variance are given, so all 10,000 quads lie on the same spot
        // and each covers the same area, which makes the counts exact.
        ParticleSystem* ps = load({{"maxParticles", "10000"}, {"particleLifespan", "100"}, {"emissionRate", "1e9"},
                                   {"startParticleSize", c.size}, {"finishParticleSize", "-1"}});
        ps->update(1.0f / 60);
        ASSERT_EQ(ps->particleCount(), 10000u);
        AffineTransform at;
        at.tx = c.at.x;
        at.ty = c.at.y;
        Log::takeCaptured();
        // Drawn twice without an update in between. The second pass must draw just as many quads,
        // so area used by the first is not carried over, and it must not repeat the log line.
        for (int frame = 0; frame < 2; ++frame) {
            renderer.setRecording(true);
            renderer.clearRecords();
            ps->draw(renderer, at, 1.0f);
            ASSERT_EQ(renderer.draws().size(), 1u);
            EXPECT_EQ(renderer.draws()[0].vertices.size(), c.drawn * 4) << "frame " << frame;
            EXPECT_EQ(renderer.draws()[0].indices.size(), c.drawn * 6) << "frame " << frame;
        }
        int lines = 0;
        // The comparison yields 0 or 1, so adding it counts the matching lines.
        for (const LogEntry& e : Log::takeCaptured())
            lines += e.text == "particle file p.plist: particles cover more than 4 windows a frame; the rest are not drawn";
        EXPECT_EQ(lines, c.logs ? 1 : 0) << "one line per system, not per frame";
        renderer.setRecording(false);
    }
}

// The game's own effects at full size stay far inside the bound.
TEST_F(ParticleTest, TheGamesEffectsAreDrawnWhole) {
    // Leaves the temporary directory for the real assets; the next test's set-up points back to a
    // directory of its own.
    FileUtils::setAssetsDir(TEST_ASSETS_DIR);
    for (const char* file : {"star.plist", "hint.plist", "Partical_gloden.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystem* ps = ParticleSystem::create(file);
        ASSERT_FALSE(ps->isEmptyDefinition());
        unsigned most = 0;
        renderer.setRecording(true);
        // 180 frames are 3 s, with the system drawn at the middle of the window, where little of a
        // quad is cut off and the covered area is largest.
        for (int frame = 0; frame < 180; ++frame) {
            ps->update(1.0f / 60);
            renderer.clearRecords();
            AffineTransform middle;
            middle.tx = 240;
            middle.ty = 160;
            ps->draw(renderer, middle, 1.0f);
            // A frame with nothing alive may record no draw at all, so the list is checked before
            // its first entry is read.
            const size_t quads = renderer.draws().empty() ? 0 : renderer.draws()[0].vertices.size() / 4;
            EXPECT_EQ(quads, ps->particleCount()) << "frame " << frame;
            most = std::max(most, ps->particleCount());
        }
        renderer.setRecording(false);
        // Without this, a file that emitted nothing would pass, since zero quads equal zero
        // particles in each frame.
        EXPECT_GT(most, 10u) << "the effect ran";
        EXPECT_EQ(logged("particles cover more than", false), 0);
    }
}

}  // namespace
}  // namespace scenetest
