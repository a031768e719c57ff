// TrueType labels: font lookup, measuring, lazy pictures.
#include <fstream>

#include "scene_fixture.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Label.h"

namespace scenetest {
namespace {

// Creates labels against the test renderer and checks them through its counters, its recorded
// draws and the log. Creating a label resolves the font and measures the text at once, so the
// content size is there before anything is drawn. The texture waits for the first visit and is
// reused until the text changes. The fixture supplies two font files in a temporary asset folder,
// one for each way of naming a font.
class LabelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        assets_ = useTempAssets();
        // The null renderer never opens fonts; the file only has to exist.
        std::ofstream(assets_ + "Present.ttf") << "font";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a label looks for it.
        std::ofstream(assets_ + "Other.otf") << "font";
    }
    // The asset folder; a file name is appended to it directly.
    std::string assets_;
};

// A name without an extension gets ".ttf", so "Present" finds Present.ttf, while "Other.otf" is
// used as given.
TEST_F(LabelTest, FontsAreLookedUpAsAssetFiles) {
    Label* a = Label::create("Score", "Present", 20);
    Label* b = Label::create("Score", "Other.otf", 20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(logged("missing file", false), 0);
    EXPECT_EQ(a->fontSize(), 20);
}

TEST_F(LabelTest, MissingFontLogsOncePerNameAndFallsBack) {
    // Unique names: the once-per-name record lives for the whole process.
    Label* a = Label::create("one", "LabelTestMissingA", 18);
    // Same name at another size: the log line is counted per name, not per label or size.
    Label::create("two", "LabelTestMissingA", 30);
    Label::create("three", "LabelTestMissingB.otf", 18);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(logged("missing file: LabelTestMissingA.ttf"), 1);
    EXPECT_EQ(logged("missing file: LabelTestMissingB.otf"), 1);
    for (const auto& e : logLines())
        if (e.text.rfind("missing file:", 0) == 0) { EXPECT_EQ(e.tag, "engine"); }
    // The default font still gives a measured, drawable label.
    EXPECT_GT(a->getContentSize().width, 0);
    a->visit(renderer, AffineTransform::identity(), 1);
    // The fallback text is drawn with a single triangle call.
    EXPECT_EQ(renderer.stats().triangleCalls, 1);
}

TEST_F(LabelTest, ContentSizeComesFromMeasuringAndDimensionsOverrideIt) {
    TextStyle style;
    // The same file and size that create("Hello", "Present", 20) resolves to, so both measurements
    // must agree exactly.
    style.fontPath = assets_ + "Present.ttf";
    style.size = 20;
    Size oneLine = renderer.measureText("Hello", style);

    Label* plain = Label::create("Hello", "Present", 20);
    EXPECT_EQ(plain->getContentSize(), oneLine);
    EXPECT_EQ(plain->getAnchorPoint(), Point(0.5f, 0.5f));

    Label* boxed = Label::create("Hello", "Present", 20, Size(200, 60), Label::Left);
    // With both dimensions given, the box replaces the measured size even though the text is
    // smaller.
    EXPECT_EQ(boxed->getContentSize(), Size(200, 60));

    // Height 0 fits the text: wrapped at the width, it takes more lines.
    Label* fitted = Label::create("a long line of text that wraps", "Present", 20, Size(60, 0), Label::Right);
    EXPECT_EQ(fitted->getContentSize().width, 60);
    EXPECT_GT(fitted->getContentSize().height, oneLine.height);

    // Nonsense sizes and alignments from outside get a safe default.
    Label* odd = Label::create("x", "Present", -4, Size(), Label::Alignment(9));
    ASSERT_NE(odd, nullptr);
    // The size -4 is replaced by 12 rather than making create fail, and the out-of-range alignment
    // does not stop it either.
    EXPECT_EQ(odd->fontSize(), 12);
    EXPECT_EQ(logged("Label: bad font size -4, using 12"), 1);
    EXPECT_EQ(logged("Label: bad alignment 9, centring"), 1);
}

TEST_F(LabelTest, SetStringRemeasuresAndThePictureIsMadeOnlyWhenDrawn) {
    Label* label = Label::create("12", "Present", 24);
    // A baseline, because the checks count textures made from here on rather than an absolute
    // number.
    int before = renderer.stats().texturesCreated;
    float narrow = label->getContentSize().width;
    label->setString("12345");
    EXPECT_EQ(label->getString(), "12345");
    EXPECT_GT(label->getContentSize().width, narrow);
    EXPECT_EQ(label->getTexture(), nullptr) << "no picture before the first draw";
    EXPECT_EQ(renderer.stats().texturesCreated, before);

    renderer.setRecording(true);
    // Two visits in a row with unchanged text: the first makes the texture, the second has to
    // reuse it.
    label->visit(renderer, AffineTransform::identity(), 1);
    label->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_EQ(renderer.stats().texturesCreated, before + 1) << "made once, reused while unchanged";
    ASSERT_NE(label->getTexture(), nullptr);
    // One reference means that the label alone keeps its picture alive.
    EXPECT_EQ(label->getTexture()->retainCount(), 1u);

    label->setString("12345");  // the same text: nothing to redo
    label->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_EQ(renderer.stats().texturesCreated, before + 1);
    // A different text makes the old picture unusable, so the next visit creates the second
    // texture since the baseline.
    label->setString("9");
    label->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_EQ(renderer.stats().texturesCreated, before + 2);

    // The picture covers the label's box, tinted by its colour.
    label->setColor(Color3B{239, 198, 8});
    // Recording has been on since the first visit, so earlier draws are dropped to leave exactly
    // one.
    renderer.clearRecords();
    label->visit(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 1u);
    const auto& v = renderer.draws()[0].vertices;
    // Vertices 0 and 3 lie on opposite sides of the quad, so their distance in x is the drawn
    // width.
    EXPECT_NEAR(v[3].x - v[0].x, label->getContentSize().width, 1e-3f);
    EXPECT_EQ(v[0].color.r, 239);
    EXPECT_EQ(v[0].color.g, 198);

    label->setString("");
    renderer.clearRecords();
    label->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_TRUE(renderer.draws().empty()) << "empty text draws nothing";
}

}  // namespace
}  // namespace scenetest
