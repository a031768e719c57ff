// The kit's node and utility wrappers: factories, properties, alignment,
// ownership, audio and scheduling pass-throughs, and their assertions.
#include <cmath>

#include "KitFixture.h"
#include "LumoArray.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "LumoImage.h"
#include "LumoLayer.h"
#include "LumoMemoryManagement.h"
#include "LumoParticle.h"
#include "LumoSound.h"
#include "LumoString.h"
#include "LumoTimer.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

using namespace engine;
using kittest::Clicks;
using kittest::KitWorld;

namespace {

// Adds nothing to KitWorld; it gives the tests of the wrappers a suite of their own.
class KitNodes : public KitWorld {};

// The short forms are checked against the full one: without coordinates the image goes to (0, 0),
// and without a parent it is attached to nothing.
TEST_F(KitNodes, ImageAddPlacesAttachesAndSizesFromThePicture) {
    std::string file = png(100, 40);
    LumoImage* image = LumoImage::imageAdd(scene, file.c_str(), 120, 80);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getParent(), scene);
    EXPECT_EQ(image->getZOrder(), 0);
    EXPECT_EQ(image->getTag(), kNoTag);
    EXPECT_EQ(image->fetchPosition(), Point(120, 80));
    EXPECT_FLOAT_EQ(image->fetchWidth(), 100);
    EXPECT_FLOAT_EQ(image->fetchHeight(), 40);

    LumoImage* atOrigin = LumoImage::imageAdd(scene, file.c_str());
    EXPECT_EQ(atOrigin->fetchPosition(), Point(0, 0));
    EXPECT_EQ(atOrigin->getParent(), scene);

    LumoImage* loose = LumoImage::imageAdd(file.c_str());
    EXPECT_EQ(loose->getParent(), nullptr);
    // With no parent, the pool holds the only reference; the image would be freed at the end of
    // the frame if nobody took it.
    EXPECT_TRUE(AutoreleasePool::shared().contains(loose));
    EXPECT_EQ(findLine(logLines(), "missing file"), -1);
}

// Shows the two ownership rules side by side. Most factories return pooled objects that live on
// only if somebody retains them, while LumoString::string() returns an object the caller must
// release.
TEST_F(KitNodes, FactoryResultsNobodyKeepsDieAtFrameEndAndAttachedOnesLive) {
    std::string file = png(10, 10);
    LumoImage* kept = LumoImage::imageAdd(scene, file.c_str(), 0, 0);
    LumoImage* loose = LumoImage::imageAdd(file.c_str());
    LumoString* owned = LumoString::string("mine");
    LumoString* pooled = LumoString::stringWithFormat("%d", 1);
    LumoArray* array = LumoArray::setObjects(owned, nullptr);
    EXPECT_TRUE(AutoreleasePool::shared().contains(loose));
    EXPECT_TRUE(AutoreleasePool::shared().contains(pooled));
    EXPECT_TRUE(AutoreleasePool::shared().contains(array));
    // LumoString::string hands its one reference to the caller.
    EXPECT_FALSE(AutoreleasePool::shared().contains(owned));
    EXPECT_EQ(owned->retainCount(), 2u);  // the caller's and the array's
    // Ends the frame and empties the pool. The loose image, the pooled string and the array are
    // gone afterwards and may not be used; the array gives back its reference, so the owned string
    // goes from 2 to 1.
    frame();
    EXPECT_EQ(kept->retainCount(), 1u);  // the scene's
    EXPECT_EQ(owned->retainCount(), 1u);
    EXPECT_STREQ(owned->fetchstring(), "mine");
    // Gives back the reference that came with LumoString::string(); the pool would not do it.
    owned->release();
}

// Sprites made from a frame object and from a frame name, including the failing inputs of both
// forms.
TEST_F(KitNodes, SpriteFrameFactories) {
    Texture* texture = TextureCache::shared().addImage(png(64, 32));
    // The frame covers 24 x 32 of the 64 x 32 picture, so a width of 24 proves that the rectangle
    // is used and not the whole texture. The variable hides the fixture's frame() inside this
    // test, and the pooled objects stay alive because no frame is run.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(16, 0, 24, 32));
    SpriteFrameCache::shared().addFrame(frame, "piece");

    LumoImage* fromFrame = LumoImage::imageAddWithSpriteFrame(frame);
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_FLOAT_EQ(fromFrame->fetchWidth(), 24);
    EXPECT_EQ(fromFrame->getTexture(), texture);
    // A null frame gives a null image, without an assertion in the log: the search below would
    // find one.
    EXPECT_EQ(LumoImage::imageAddWithSpriteFrame(nullptr), nullptr);

    LumoImage* byName = LumoImage::imageAddWithSpriteFrameName("piece");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getTextureRect().origin.x, 16);
    EXPECT_EQ(findLine(logLines(), "Assert failed"), -1);

    // An unknown name gives null as well, but reports it through the kit's assertion.
    EXPECT_EQ(LumoImage::imageAddWithSpriteFrameName("no_such_piece"), nullptr);
    std::vector<std::string> lines = logLines();
    // An assertion takes two log lines, the message and then the place with file and function.
    // findLine() gives the index of the first, so the bounds check is needed before the second is
    // read.
    int at = findLine(lines, "Assert failed: Invalid spriteFrameName: no_such_piece");
    ASSERT_GE(at, 0);
    ASSERT_LT(size_t(at + 1), lines.size());
    EXPECT_NE(lines[at + 1].find("Classes/LumoImage"), std::string::npos) << lines[at + 1];
    EXPECT_NE(lines[at + 1].find("function:imageAddWithSpriteFrameName"), std::string::npos) << lines[at + 1];
}

// A missing definition file still yields a usable, attached system that emits nothing.
// particleChange() only logs an assertion and leaves the system as it was.
TEST_F(KitNodes, ParticleAddAndTheUnsupportedChange) {
    LumoParticle* system = LumoParticle::particleAdd(scene, "none.plist", 30, 40);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParent(), scene);
    EXPECT_EQ(system->getPosition(), Point(30, 40));
    EXPECT_TRUE(system->isEmptyDefinition());  // the file does not exist: a silent system
    // Empties the log so that the messages about the missing file do not mix with the assertion
    // checked next.
    logLines();

    system->particleChange("other.plist");
    std::vector<std::string> lines = logLines();
    int at = findLine(lines, "Assert failed: LumoParticle: particle change not implemented.");
    ASSERT_GE(at, 0);
    ASSERT_LT(size_t(at + 1), lines.size());
    EXPECT_NE(lines[at + 1].find("Classes/LumoParticle"), std::string::npos) << lines[at + 1];
    EXPECT_NE(lines[at + 1].find("function:particleChange"), std::string::npos) << lines[at + 1];
    EXPECT_EQ(system->getParent(), scene);
    EXPECT_EQ(system->getPosition(), Point(30, 40));
}

// The long form takes an item, the parent, the position and then more items up to a nullptr. The
// further items are accepted but not added.
TEST_F(KitNodes, BtnAddTakesOnlyTheFirstItemAndPlacesTheMenu) {
    std::string file = png(60, 30);
    LumoButtonImage* first = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButtonImage* second = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButtonImage* third = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButton* menu = LumoButton::btnAdd(first, scene, 200, 150, second, third, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    EXPECT_EQ(menu->getChildren()[0], first);
    // Since it got no parent, the second item is still free and can be given to another menu
    // further down.
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(menu->getParent(), scene);
    EXPECT_EQ(menu->getZOrder(), 0);
    EXPECT_FLOAT_EQ(menu->fetchPositionX(), 200);
    EXPECT_FLOAT_EQ(menu->fetchPositionY(), 150);
    // The position is applied to the menu, while the item stays at the menu's own origin.
    EXPECT_EQ(first->fetchPosition(), Point(0, 0));

    // Both two-argument forms: one item, the engine's default menu position.
    LumoButton* a = LumoButton::btnAdd(second, scene);
    LumoButton* b = LumoButton::btnAdd(scene, third);
    // The expected position comes from a menu made by the engine itself, so the test does not
    // depend on what the default is.
    Menu* plain = Menu::create();
    for (LumoButton* m : {a, b}) {
        EXPECT_EQ(m->getParent(), scene);
        EXPECT_EQ(m->getChildrenCount(), 1u);
        EXPECT_EQ(m->getPosition(), plain->getPosition());
    }
    EXPECT_EQ(a->getChildren()[0], second);
    EXPECT_EQ(b->getChildren()[0], third);
}

// The touch area must follow the menu's position, and the callback must receive the item that was
// tapped.
TEST_F(KitNodes, ButtonShownAtTheMenuPositionFiresItsSelectorWithTheItem) {
    Clicks clicks;
    std::string file = png(60, 30);
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click());
    LumoButton::btnAdd(item, scene, 200, 150);
    frame();
    tap(100, 100);  // well away from the button
    EXPECT_EQ(clicks.count, 0);
    // The 60 x 30 button is centred on (200, 150) and covers x from 170 to 230 and y from 135 to
    // 165. The tap at (225, 140) is near a corner but inside; an item drawn from its lower left
    // corner would miss it.
    tap(200 + 25, 150 - 10);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.last, item);

    // An item without target and selector can be tapped without any effect, and the count stays at
    // 1.
    LumoButtonImage* silent = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButton::btnAdd(silent, scene, 50, 50);
    frame();
    tap(50, 50);
    EXPECT_EQ(clicks.count, 1);
}

// Disabling swaps the visible picture and also blocks activate(), so a direct call does not reach
// the callback either.
TEST_F(KitNodes, ButtonImageWithDisabledPicture) {
    std::string normal = png(40, 40, "n"), selected = png(40, 40, "s"), disabled = png(40, 40, "d");
    Clicks clicks;
    LumoButtonImage* item =
        LumoButtonImage::imageAdd(normal.c_str(), selected.c_str(), disabled.c_str(), &clicks, clicks.click());
    ASSERT_NE(item, nullptr);
    // Checked first, because the visibility checks below read through this pointer.
    ASSERT_NE(item->getDisabledImage(), nullptr);
    item->applyEnabled(false);
    EXPECT_FALSE(item->fetchEnable());
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    item->activate();
    EXPECT_EQ(clicks.count, 0);
    item->applyEnabled(true);
    item->activate();
    EXPECT_EQ(clicks.count, 1);
    // The engine refuses an item without a normal picture: no item.
    EXPECT_EQ(LumoButtonImage::imageAdd("", selected.c_str(), disabled.c_str()), nullptr);
}

// The second picture has another size, so the width of 50 shows that the item is resized along
// with its new normal image. The selected image is changed by a call of its own.
TEST_F(KitNodes, ChangeNormalAndSelectedImage) {
    std::string a = png(40, 40, "a"), b = png(50, 20, "b");
    LumoButtonImage* item = LumoButtonImage::imageAdd(a.c_str(), a.c_str());
    item->changeNormalImage(b.c_str());
    EXPECT_EQ(item->getNormalImage()->getTexture(), TextureCache::shared().find(b));
    EXPECT_FLOAT_EQ(item->fetchWidth(), 50);
    item->changeSelectedImage(b.c_str());
    EXPECT_EQ(item->getSelectedImage()->getTexture(), TextureCache::shared().find(b));
}

// Alpha is on the scale 0..255 and not 0..1. The fraction is cut off and then only the low byte is
// kept: 127.9 gives 127, 300 gives 300 - 256 = 44, -1 gives 255 and 512.7 gives 0.
TEST_F(KitNodes, ApplyAlphaTruncatesAndKeepsTheLowEightBits) {
    struct Case {
        float alpha;
        uint8_t opacity;
    };
    const Case cases[] = {{127.9f, 127}, {256.0f, 0}, {255.99f, 255}, {0.5f, 0}, {300.0f, 44}, {-1.0f, 255}, {512.7f, 0}};
    std::string file = png(10, 10);
    LumoImage* image = LumoImage::imageAdd(file.c_str());
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    // A null array makes a menu with no items and no parent. It is held by the pool, which is
    // enough here because the test runs no frame.
    LumoButton* menu = LumoButton::btnAddWithArray(nullptr);
    for (const Case& c : cases) {
        image->applyAlpha(c.alpha);
        item->applyAlpha(c.alpha);
        menu->applyAlpha(c.alpha);
        EXPECT_EQ(image->getOpacity(), c.opacity) << "image, alpha " << c.alpha;
        EXPECT_EQ(item->getOpacity(), c.opacity) << "item, alpha " << c.alpha;
        EXPECT_EQ(menu->getOpacity(), c.opacity) << "menu, alpha " << c.alpha;
        // Reading back returns the stored byte as a float, so 127.9 comes back as 127.
        EXPECT_FLOAT_EQ(image->fetchAlpha(), float(c.opacity));
        EXPECT_FLOAT_EQ(item->fetchAlpha(), float(c.opacity));
        EXPECT_FLOAT_EQ(menu->fetchAlpha(), float(c.opacity));
    }
}

// Hidden is the opposite of the engine's visible flag. The sequence true, false, true covers a
// change in both directions, and the layer reads its flag through checkHidden().
TEST_F(KitNodes, HiddenReadsBackOnEveryWrapper) {
    std::string file = png(10, 10);
    LumoImage* image = LumoImage::imageAdd(scene, file.c_str());
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoLayer* layer = LumoLayer::layerAdd(scene);
    LumoButton* menu = LumoButton::btnAdd(item, scene);
    for (bool hidden : {true, false, true}) {
        image->applyHidden(hidden);
        item->applyHidden(hidden);
        layer->applyHidden(hidden);
        menu->applyHidden(hidden);
        EXPECT_EQ(image->fetchHidden(), hidden);
        EXPECT_EQ(item->fetchHidden(), hidden);
        EXPECT_EQ(layer->checkHidden(), hidden);
        EXPECT_EQ(image->isVisible(), !hidden);
        EXPECT_EQ(menu->isVisible(), !hidden);
    }
}

// Colours follow the same rule as alpha.
TEST_F(KitNodes, ColourBytesAndIgnoreAnchorFlagRoundTrip) {
    std::string file = png(10, 10);
    LumoImage* image = LumoImage::imageAdd(file.c_str());
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButton* menu = LumoButton::btnAddWithArray(nullptr);

    image->applyColor(239, 198, 8);
    EXPECT_EQ(image->getColor(), (Color3B{239, 198, 8}));
    // Each component keeps its low byte: 257 becomes 1, -1 becomes 255 and 300 becomes 44.
    image->applyColor(256 + 1, -1, 300);
    EXPECT_EQ(image->getColor(), (Color3B{1, 255, 44}));
    // The item takes floats, whose fraction is cut and not rounded: 239.9 gives 239 and 8.99 gives
    // 8.
    item->applyColor(239.9f, 198.2f, 8.99f);
    EXPECT_EQ(item->getColor(), (Color3B{239, 198, 8}));

    for (bool flag : {true, false}) {
        image->applyIgnoreAnchorePoint(flag);
        item->applyIgnoreAnchorePoint(flag);
        menu->applyIgnoreAnchorePoint(flag);
        EXPECT_EQ(image->fetchIgnoreAnchorePoint(), flag);
        EXPECT_EQ(item->fetchIgnoreAnchorePoint(), flag);
        EXPECT_EQ(menu->fetchIgnoreAnchorePoint(), flag);
        EXPECT_EQ(image->isIgnoreAnchorPointForPosition(), flag);
    }
}

// Walks through the properties of one image. Several steps build on the value set before, so their
// order matters.
TEST_F(KitNodes, SettersAndGettersOfTheImage) {
    LumoImage* image = LumoImage::imageAdd(scene, png(20, 10).c_str());
    LumoImage* child = LumoImage::imageAdd(png(5, 5).c_str());
    image->applyPosition(3, 4);
    // Changes x alone; y must still be 4 from the call above.
    image->applyPositionX(7);
    EXPECT_EQ(image->fetchPosition(), Point(7, 4));
    image->applyPositionY(9);
    EXPECT_FLOAT_EQ(image->fetchPositionY(), 9);
    image->applyRotation(45);
    EXPECT_FLOAT_EQ(image->fetchRotation(), 45);
    image->applyScaleX(2);
    image->applyScaleY(3);
    EXPECT_FLOAT_EQ(image->fetchScaleX(), 2);
    EXPECT_FLOAT_EQ(image->fetchScaleY(), 3);
    // One value for both axes, replacing the separate 2 and 3.
    image->applyScale(0.5f);
    EXPECT_FLOAT_EQ(image->fetchScale(), 0.5f);
    image->applyTag(1007);
    EXPECT_EQ(image->fetchTag(), 1007);
    image->applyFlipX(true);
    image->applyFlipY(true);
    EXPECT_TRUE(image->isFlipX());
    EXPECT_TRUE(image->isFlipY());
    image->applyAnchorPoint(0, 1);
    EXPECT_EQ(image->getAnchorPoint(), Point(0, 1));
    image->addObject(child);
    EXPECT_EQ(child->getParent(), image);
    EXPECT_EQ(child->getZOrder(), 0);
    // Children are added at order 0, and reordering changes that number without changing the
    // parent.
    image->applyReorder(child, 7);
    EXPECT_EQ(child->getZOrder(), 7);
    // Counted as soon as they are applied: no frame has run, yet both are reported.
    image->applyAction(MoveBy::create(1, Point(10, 0)));
    image->applyAction(DelayTime::create(1));
    EXPECT_EQ(image->fetchRunAction(), 2);
}

// Only the texture is exchanged; the part of the picture that is shown stays as it was. Both
// pictures are 40 x 30, so the kept rectangle fits the new one.
TEST_F(KitNodes, ImageChangeSwapsThePictureAndKeepsTheRectangle) {
    std::string on = png(40, 30, "on"), off = png(40, 30, "off");
    LumoImage* icon = LumoImage::imageAdd(scene, on.c_str(), 10, 10);
    Rect before = icon->getTextureRect();
    icon->imageChange(off.c_str());
    EXPECT_EQ(icon->getTexture(), TextureCache::shared().find(off));
    EXPECT_EQ(icon->getTextureRect().size, before.size);
    EXPECT_EQ(icon->getTextureRect().origin, before.origin);
}

// Items are laid out in the order they were added, with the whole row or column centred on the
// menu's origin. Scaled sizes count. A row runs from left to right and a column from top to
// bottom.
TEST_F(KitNodes, AlignmentPutsItemsWhereTheRowAndColumnRulesSay) {
    struct Item {
        float width, height, scaleX, scaleY;
    };
    struct Case {
        const char* name;
        bool horizontal;
        // A negative value selects the call without padding, for which a gap of 5 is expected.
        float gap;
        std::vector<Item> items;
        std::vector<Point> expected;
    };
    // First row: 100 + 10 + 50 = 160, so it starts at -80. The first centre is -80 + 50 = -30, the
    // second -80 + 100 + 10 + 25 = 55. The last column has heights 40 x 0.5 = 20 and 10 plus the
    // gap of 5, 35 in all; from the top at 17.5 the centres are 7.5 and -12.5.
    const std::vector<Case> cases = {
        {"row 100+50 gap 10", true, 10, {{100, 20, 1, 1}, {50, 20, 1, 1}}, {{-30, 0}, {55, 0}}},
        {"row scaled", true, 0, {{100, 20, 0.5f, 1}, {50, 20, 2, 1}}, {{-50, 0}, {25, 0}}},
        {"row default gap 5", true, -1, {{10, 10, 1, 1}, {10, 10, 1, 1}, {10, 10, 1, 1}}, {{-15, 0}, {0, 0}, {15, 0}}},
        {"column one item 40 high", false, 0, {{30, 40, 1, 1}}, {{0, 0}}},
        {"column 40+20 gap 10", false, 10, {{30, 40, 1, 1}, {30, 20, 1, 1}}, {{0, 15}, {0, -25}}},
        {"column scaled, default gap", false, -1, {{30, 40, 1, 0.5f}, {30, 10, 1, 1}}, {{0, 7.5f}, {0, -12.5f}}},
    };
    for (const Case& c : cases) {
        LumoButton* menu = LumoButton::btnAddWithArray(nullptr);
        std::vector<MenuItem*> items;
        for (const Item& shape : c.items) {
            // A bare item without picture or callback, so its size can be set freely. Size and
            // scale must be in place before the alignment call reads them.
            MenuItem* item = MenuItem::create(nullptr, nullptr);
            item->setContentSize(Size(shape.width, shape.height));
            item->setScaleX(shape.scaleX);
            item->setScaleY(shape.scaleY);
            menu->addChild(item);
            items.push_back(item);
        }
        if (c.horizontal) {
            if (c.gap < 0) menu->alignItemsHorizontally(); else menu->alignItemsHorizontallyWithPadding(c.gap);
        } else {
            if (c.gap < 0) menu->alignItemsVertically(); else menu->alignItemsVerticallyWithPadding(c.gap);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_FLOAT_EQ(items[i]->getPositionX(), c.expected[i].x) << c.name << ", item " << i;
            EXPECT_FLOAT_EQ(items[i]->getPositionY(), c.expected[i].y) << c.name << ", item " << i;
        }
    }
}

// Enabled and touch enabled are two separate switches, and a tap needs both of them.
TEST_F(KitNodes, MenuFlagsAndReadBacks) {
    std::string file = png(60, 30);
    Clicks clicks;
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click());
    LumoButton* menu = LumoButton::btnAdd(item, scene, 100, 100);
    LumoButtonImage* other = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    other->applyPosition(11, 12);
    // This form copies the position of another node, here (11, 12). The menu is then moved back to
    // (100, 100), where the taps are aimed.
    menu->applyPosition(other);
    EXPECT_FLOAT_EQ(menu->fetchPositionX(), 11);
    EXPECT_FLOAT_EQ(menu->fetchPositionY(), 12);
    menu->applyPosition(100, 100);
    frame();

    menu->applyEnabled(false);
    EXPECT_FALSE(menu->fetchEnable());
    tap(100, 100);
    EXPECT_EQ(clicks.count, 0);
    menu->applyEnabled(true);
    // Enabled is on again at this point, so the missing click can only come from the touch switch.
    menu->applyTouchEnabled(false);
    EXPECT_FALSE(menu->fetchTouchEnable());
    tap(100, 100);
    EXPECT_EQ(clicks.count, 0);
    menu->applyTouchEnabled(true);
    EXPECT_TRUE(menu->fetchTouchEnable());
    // The same tap as before, now with both switches on. It shows that the two earlier taps failed
    // because of the flags and not because of the place.
    tap(100, 100);
    EXPECT_EQ(clicks.count, 1);
}

// Without a size a layer covers the 480 x 320 window. Colour and opacity keep their low byte: 256
// + 10 gives 10 and an opacity of 300 gives 44.
TEST_F(KitNodes, LayersPlainAndColoured) {
    LumoLayer* plain = LumoLayer::layerAdd(scene);
    LumoLayer* red = LumoLayer::layerAdd(scene, 255, 0, 0, 128);
    LumoLayer* sized = LumoLayer::layerAdd(scene, 256 + 10, 20, 30, 300, 100, 50);
    EXPECT_EQ(plain->getParent(), scene);
    EXPECT_EQ(plain->getContentSize(), Size(480, 320));
    EXPECT_EQ(red->getContentSize(), Size(480, 320));
    EXPECT_EQ(red->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(red->getOpacity(), 128);
    EXPECT_EQ(sized->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(sized->getOpacity(), 44);
    EXPECT_EQ(sized->getContentSize(), Size(100, 50));
    sized->applyContentSize(20, 10);
    EXPECT_EQ(sized->getContentSize(), Size(20, 10));

    // The plain layer paints nothing visible; the coloured one paints its colour.
    Director::shared().setDrawingEnabled(true);
    // The fake drawing is recorded quad by quad. The records are cleared before each frame that is
    // examined, so a check sees only what that frame drew.
    renderer.setRecording(true);
    // Both coloured layers are hidden first, which leaves the plain one as the layer under test.
    red->applyHidden(true);
    sized->applyHidden(true);
    renderer.clearRecords();
    frame();
    // A fully transparent quad is accepted; what matters is that nothing can be seen.
    for (const auto& quad : renderer.quads()) EXPECT_EQ(quad.color.a, 0) << "plain layer painted something";
    red->applyHidden(false);
    renderer.clearRecords();
    frame();
    bool sawRed = false;
    // Looks for red together with some opacity, since a quad with alpha 0 would not count as
    // painted.
    for (const auto& quad : renderer.quads()) sawRed |= quad.color.r == 255 && quad.color.a > 0;
    EXPECT_TRUE(sawRed);
}

// The layer offers the same properties as the image, plus the conversion of a point into its own
// coordinates.
TEST_F(KitNodes, LayerPropertiesAndNodeSpace) {
    LumoLayer* layer = LumoLayer::layerAdd(scene);
    layer->applyPosition(100, 50);
    EXPECT_EQ(layer->fetchPosition(), Point(100, 50));
    // (110, 60) seen from a layer at (100, 50) is (10, 10). This is done before rotation and scale
    // are set, because they would change the result.
    Point local = layer->LumoconvertToNodeSpace(Point(110, 60));
    EXPECT_FLOAT_EQ(local.x, 10);
    EXPECT_FLOAT_EQ(local.y, 10);
    layer->applyPositionX(1);
    layer->applyPositionY(2);
    EXPECT_FLOAT_EQ(layer->fetchPositionX(), 1);
    EXPECT_FLOAT_EQ(layer->fetchPositionY(), 2);
    layer->applyTag(44);
    EXPECT_EQ(layer->fetchTag(), 44);
    layer->applyRotation(90);
    EXPECT_FLOAT_EQ(layer->fetchRotation(), 90);
    layer->applyScaleX(2);
    layer->applyScaleY(0.5f);
    EXPECT_FLOAT_EQ(layer->fetchScaleX(), 2);
    EXPECT_FLOAT_EQ(layer->fetchScaleY(), 0.5f);
    // A layer does not take touches until it is told to.
    EXPECT_FALSE(layer->checkTouchEnabled());
    layer->setTouchEnabled(true);
    EXPECT_TRUE(layer->checkTouchEnabled());
    layer->applyAction(DelayTime::create(1));
    EXPECT_EQ(layer->fetchRunAction(), 1);
}

// The list ends at the first nullptr, which is not stored. An index outside the array, negative or
// too high, gives null instead of failing.
TEST_F(KitNodes, ArraysFromNullTerminatedLists) {
    LumoString* a = LumoString::stringWithFormat("a");
    LumoString* b = LumoString::stringWithFormat("b");
    LumoArray* array = LumoArray::setObjects(a, b, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->fetchObjectCount(), 2);
    EXPECT_EQ(array->fetchObject(0), a);
    EXPECT_EQ(array->fetchObject(1), b);
    EXPECT_EQ(array->fetchObject(2), nullptr);
    EXPECT_EQ(array->fetchObject(-1), nullptr);
    // Appends at the end, and the same object may be in the array twice.
    array->setObject(a);
    EXPECT_EQ(array->fetchObjectCount(), 3);
    EXPECT_EQ(array->fetchObject(2), a);

    // Comparing the pool size before and after shows that an empty list is refused before an array
    // is created.
    size_t pooled = AutoreleasePool::shared().size();
    // The leading nullptr already ends the list, so the entry behind it is not looked at.
    EXPECT_EQ(LumoArray::setObjects(nullptr, a, nullptr), nullptr);
    EXPECT_EQ(AutoreleasePool::shared().size(), pooled);  // no array was made
}

// Formatting, replacing the text, and the independence of a copy.
TEST_F(KitNodes, StringsFormatAndReplace) {
    LumoString* name = LumoString::stringWithFormat("Bunch1_%d.png", 3);
    EXPECT_STREQ(name->fetchstring(), "Bunch1_3.png");
    name->applystring("Level2_4.png");
    EXPECT_STREQ(name->fetchstring(), "Level2_4.png");
    // The new string holds its own characters: changing name afterwards must not change it. It is
    // not in the pool, so the test releases it.
    LumoString* copy = LumoString::string(name->fetchstring());
    name->applystring("x");
    EXPECT_STREQ(copy->fetchstring(), "Level2_4.png");
    copy->release();
}

// Checks the defaults through the recording audio object: music does not loop and stopping keeps
// its data unless true is passed. Then the recorded calls are compared in order.
TEST_F(KitNodes, SoundCallsReachTheAudioEngine) {
    // Throws away what was recorded earlier, so that the list read below starts with this test.
    audio.takeCalls();
    LumoSound::playMusic("music.ogg");
    EXPECT_FALSE(audio.musicLoop);
    EXPECT_TRUE(LumoSound::checkMusicPlaying());
    LumoSound::stopMusic();
    EXPECT_TRUE(audio.musicLoaded) << "stopMusic() must keep the music data";
    LumoSound::playMusic("music.ogg", true);
    EXPECT_TRUE(audio.musicLoop);
    LumoSound::stopMusic(true);
    EXPECT_FALSE(audio.musicLoaded);
    unsigned id = LumoSound::playEffect("Button.ogg");
    EXPECT_GT(id, 0u);
    LumoSound::applyEffectsVolume(0);
    EXPECT_FLOAT_EQ(LumoSound::fetchEffectsVolume(), 0);
    LumoSound::applyMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(LumoSound::fetchMusicVolume(), 0.25f);

    std::vector<AudioCall> calls = audio.takeCalls();
    struct Expected {
        const char* call;
        bool flag;  // the bool argument
    };
    const Expected expected[] = {{"playBackgroundMusic", false}, {"stopBackgroundMusic", false},
                                 {"playBackgroundMusic", true},  {"stopBackgroundMusic", true},
                                 {"playEffect", false}};
    // Counts the expected calls found so far and moves on only when the next one appears. Calls in
    // between, such as volume changes, are skipped, and the final comparison makes sure that all
    // five were seen.
    size_t k = 0;
    for (const AudioCall& call : calls) {
        if (k < std::size(expected) && call.call == expected[k].call) {
            // Stays false for a call without a bool argument; otherwise the argument's value is
            // taken.
            bool flag = false;
            for (const AudioCall::Arg& arg : call.args)
                if (arg.kind == AudioCall::Arg::Bool) flag = arg.flag;
            EXPECT_EQ(flag, expected[k].flag) << call.call << " #" << k;
            ++k;
        }
    }
    EXPECT_EQ(k, std::size(expected));
}

// A node that counts how often each kind of timer callback arrives. tick() and once() are
// scheduled by selector, while update() is the per-frame hook of Node.
class Ticker : public Node {
public:
    // Belongs to the pool after this call, so it must be added to a parent before the next frame
    // ends.
    static Ticker* make() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void tick(float) { ++ticks; }
    void once(float) { ++onces; }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    int ticks = 0, onces = 0, updates = 0;
    float lastDt = 0;
};

// Goes through the timer functions on one node. The counters are never reset, so each expected
// number builds on the one before.
TEST_F(KitNodes, TimerSchedulesOnTheNode) {
    Ticker* node = Ticker::make();
    scene->addChild(node);
    LumoTimer::LumoSchedule(node, scheduleSelector(&Ticker::tick), 1.0f);
    LumoTimer::LumoScheduleOnce(node, scheduleSelector(&Ticker::once), 2.0f);
    // 59 frames are just short of 1 s, and the 60th completes the interval. After 120 frames the
    // tick has come twice and the one-shot at 2 s once.
    frames(59);
    EXPECT_EQ(node->ticks, 0);
    frame();
    EXPECT_EQ(node->ticks, 1);
    frames(60);
    EXPECT_EQ(node->ticks, 2);
    EXPECT_EQ(node->onces, 1);
    frames(120);
    EXPECT_EQ(node->ticks, 4);
    EXPECT_EQ(node->onces, 1);

    // Two seconds pass during the pause and would have brought two more ticks.
    LumoTimer::LumoPauseSchedulerAndActions(node);
    frames(120);
    EXPECT_EQ(node->ticks, 4);
    // Resumed before the selector is removed, otherwise the still paused node would hide an
    // unschedule that does not work.
    LumoTimer::LumoResumeSchedulerAndActions(node);
    LumoTimer::LumoUnschedule(node, scheduleSelector(&Ticker::tick));
    frames(120);
    EXPECT_EQ(node->ticks, 4);

    // Without an interval the callback comes in every frame: 4 + 3 = 7.
    LumoTimer::LumoSchedule(node, scheduleSelector(&Ticker::tick));
    frames(3);
    EXPECT_EQ(node->ticks, 7);
    LumoTimer::LumoUnscheduleAllSelectors(node);
    frames(3);
    EXPECT_EQ(node->ticks, 7);

    LumoTimer::LumoScheduleUpdate(node);
    frames(2);
    EXPECT_EQ(node->updates, 2);
    LumoTimer::LumoUnscheduleUpdate(node);
    frames(2);
    EXPECT_EQ(node->updates, 2);
    // Calls update() directly with the given step, without a frame: the count goes from 2 to 3 and
    // the step arrives unchanged.
    LumoTimer::LumoUpdate(node, 0.25f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_FLOAT_EQ(node->lastDt, 0.25f);

    // interval 0.5, two extra runs, after a delay of 1 s: three calls in all.
    LumoTimer::LumoSchedule(node, scheduleSelector(&Ticker::tick), 0.5f, 2, 1.0f);
    // 5 s is much longer than the three calls need, so a timer that does not stop would push the
    // count beyond 7 + 3 = 10.
    wait(5);
    EXPECT_EQ(node->ticks, 10);
}

// Texture a is used by a sprite in the scene, while b is held by the cache alone.
TEST_F(KitNodes, TextureCacheReleases) {
    std::string a = png(8, 8, "a"), b = png(8, 8, "b");
    LumoImage* kept = LumoImage::imageAdd(scene, a.c_str());
    TextureCache::shared().addImage(b);
    ASSERT_NE(TextureCache::shared().find(b), nullptr);
    // Removes just what nobody else holds: b goes and a stays.
    LumoMemoryManagement::releaseUnusedImageCatch();
    EXPECT_EQ(TextureCache::shared().find(b), nullptr);
    EXPECT_NE(TextureCache::shared().find(a), nullptr);
    // Removal by name takes the entry out even though a sprite uses it. The sprite has its own
    // reference, so its picture survives.
    LumoMemoryManagement::releaseImageCatchForName(a.c_str());
    EXPECT_EQ(TextureCache::shared().find(a), nullptr);
    EXPECT_NE(kept->getTexture(), nullptr);  // the sprite keeps its picture
    TextureCache::shared().addImage(b);
    LumoMemoryManagement::releaseAllImageCatch();
    EXPECT_EQ(TextureCache::shared().count(), 0u);
    // Clears the log first, so that any line found afterwards comes from the memory report.
    logLines();
    LumoMemoryManagement::fetchImageCatchMemory();
    EXPECT_FALSE(logLines().empty());
}

}  // namespace
