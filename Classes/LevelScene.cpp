/*
 * Runs one level of a hidden-object game, with a table row chosen by level number setting its
 * pictures, positions and variations. init places fifteen objects and shows seven of their
 * pictures in a panel. A tap on an object whose picture is shown sends it flying to that picture;
 * its landing brings in the next picture, and the last landing starts the completion. A one-second
 * tick runs alongside and opens the failed screen at 0:00. Objects, panels, homes and found marks
 * share one index that runs from 1 to 15.
 */
#include "LevelScene.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "GameEntry.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "LevelCompletedScene.h"
#include "LevelFailedScene.h"
#include "LevelScenes.h"
#include "LevelSelectionScene.h"
#include "LumoActions.h"
#include "LumoImage.h"
#include "LumoNavigation.h"
#include "LumoParticle.h"
#include "LumoSound.h"
#include "LumoTimer.h"
#include "PauseScene.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

using engine::Point;

REGISTER_SCREEN(Level1Scene);
REGISTER_SCREEN(Level2Scene);
REGISTER_SCREEN(Level3Scene);
REGISTER_SCREEN(Level4Scene);
REGISTER_SCREEN(Level5Scene);
REGISTER_SCREEN(Level6Scene);
REGISTER_SCREEN(Level7Scene);
REGISTER_SCREEN(Level8Scene);
REGISTER_SCREEN(Level9Scene);
REGISTER_SCREEN(Level10Scene);
REGISTER_SCREEN(Level11Scene);
REGISTER_SCREEN(Level12Scene);
REGISTER_SCREEN(Level13Scene);
REGISTER_SCREEN(Level14Scene);
REGISTER_SCREEN(Level15Scene);

namespace {

constexpr engine::Color3B kLabelColour{239, 198, 8};
constexpr int kN = levels::kObjectCount;

using design_space::at;
using design_space::meanScale;

// The score and the hints are stored as ints: a stored value at the edge of
// the range stays there rather than wrapping round to the other end.
int saturatingAdd(int value, int change) {
    // The builtin returns true on overflow, and the sign of change then tells which end was
    // passed: INT_MAX - 3 plus 10 gives INT_MAX.
    int sum = 0;
    if (!__builtin_add_overflow(value, change, &sum)) return sum;
    return change > 0 ? INT_MAX : INT_MIN;
}

// Mean ignores factor. Mean and UniformFactor keep the picture's proportions, while PerAxisFactor
// scales width and height separately and so can stretch it.
void buttonScale(engine::Node* node, levels::ButtonScale kind, float factor) {
    const float s = meanScale();
    switch (kind) {
    case levels::ButtonScale::Mean: node->setScale(s); break;
    case levels::ButtonScale::UniformFactor: node->setScale(s * factor); break;
    case levels::ButtonScale::PerAxisFactor:
        node->setScaleX(design_space::fullScaleX() * factor);
        node->setScaleY(design_space::fullScaleY() * factor);
        break;
    }
}

engine::Label* panelLabel(engine::Node* parent, const std::string& text, const char* font, float size, Point at) {
    engine::Label* label = engine::Label::create(text, font, size);
    label->setPosition(at);
    label->setColor(kLabelColour);
    label->setScale(meanScale());
    // Anchored at the middle of the left edge, the text keeps its start in place and grows to the
    // right when a number gains digits.
    label->setAnchorPoint(Point(0, 0.5f));
    parent->addChild(label);
    return label;
}

}  // namespace

// ------------------------------------------------------------------ helpers

engine::Scene* LevelScene::sceneWith(LevelScene* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer, 0);
    return scene;
}

// Builds a fresh scene on each call and returns nullptr outside 1 to 15. The result screens check
// the range before they call it.
engine::Scene* levelSceneFor(int n) {
    switch (n) {
    case 1: return Level1Scene::scene();
    case 2: return Level2Scene::scene();
    case 3: return Level3Scene::scene();
    case 4: return Level4Scene::scene();
    case 5: return Level5Scene::scene();
    case 6: return Level6Scene::scene();
    case 7: return Level7Scene::scene();
    case 8: return Level8Scene::scene();
    case 9: return Level9Scene::scene();
    case 10: return Level10Scene::scene();
    case 11: return Level11Scene::scene();
    case 12: return Level12Scene::scene();
    case 13: return Level13Scene::scene();
    case 14: return Level14Scene::scene();
    case 15: return Level15Scene::scene();
    default: return nullptr;
    }
}

// A number without a table row leaves row_ null, which makes init fail. The tick works through
// seconds_ and minutes_, so it need not know whether the countdown lives in the globals.
LevelScene::LevelScene(int n) : row_(levels::row(n)) {
    if (row_ && row_->countdownInGlobals) {
        seconds_ = &::seconds;
        minutes_ = &::minutes;
    }
}

engine::Node* LevelScene::objectPicture(int i) const { return objects_[i]; }
engine::Node* LevelScene::panelPicture(int i) const { return panels_[i]; }
engine::Node* LevelScene::pauseButton() const { return pauseButton_; }
engine::Node* LevelScene::hintButton() const { return hintButton_; }
const std::string& LevelScene::timerText() const { return timerLabel_->getString(); }
const std::string& LevelScene::scoreText() const { return scoreLabel_->getString(); }
const std::string& LevelScene::hintText() const { return hintLabel_->getString(); }

LevelScene::~LevelScene() = default;

// Exact comparison works because init sets the position from the same numbers through the same
// conversion. It turns false once the flight moves the object.
bool LevelScene::isAtHome(int i) const {
    return objects_[i]->getPosition() == Point(float(homeX_[i]), float(homeY_[i]));
}

// ------------------------------------------------------------------ set-up

bool LevelScene::init() {
    if (!row_) return false;
    const int n = row_->number;
    // The countdown starts one second above three minutes. The label first reads 03:00, and the
    // first tick, from 3:01 to 3:00, shows the same text; time is up at the 181st tick.
    if (row_->countdownInGlobals) {
        ::minutes = 3;
        ::seconds = 1;
        startlevel = n;
    }
    if (!engine::Layer::init()) return false;

    pauseOpen_ = 0;
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);
    setBackKeyEnabled(true);

    if (!row_->countdownInGlobals) {
        *minutes_ = 3;
        *seconds_ = 1;
        startlevel = n;
    } else {
        engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "in level1 scene");
    }

    const levels::AssetNames names = levels::assetNames(n);
    const float s = meanScale();
    background_ = LumoImage::imageAdd(this, names.background, at(512, 384).x, at(512, 384).y);
    design_space::applyFullScreenScale(background_);
    upperObjects_ = LumoImage::imageAdd(this, names.upperObjects, at(512, 384).x, at(512, 384).y);
    design_space::applyFullScreenScale(upperObjects_);

    char file[96];
    for (int i = 1; i <= kN; ++i) {
        std::snprintf(file, sizeof file, names.objectPattern, i);
        objects_[i] = LumoImage::imageAdd(this, file);
    }
    // The homes must be known before the objects are placed, and isAtHome later compares against
    // these same values.
    computeHomes();
    for (int i = 1; i <= kN; ++i) {
        objects_[i]->setPosition(float(homeX_[i]), float(homeY_[i]));
        objects_[i]->setScale(s);
    }
    // Has to run before the panel is filled below, which reads picked_.
    pickSeven();

    frame_ = LumoImage::imageAdd(this, "Frame.png", at(512, 384).x, at(512, 384).y);
    design_space::applyFullScreenScale(frame_);
    pauseButton_ = LumoImage::imageAdd(this, "pause.png", at(190, 155).x, at(190, 155).y);
    buttonScale(pauseButton_, row_->pauseScale, row_->buttonFactor);
    const Point hintAt = at(145, float(row_->hintDesignY));
    hintButton_ = LumoImage::imageAdd(this, "hint.png", hintAt.x, hintAt.y);
    buttonScale(hintButton_, row_->hintScale, row_->buttonFactor);

    hintLabel_ = panelLabel(this, engine::format("%d", hint_global), row_->labelFont, 30, at(190, 100));
    hintLabel_->setVisible(true);
    timerLabel_ = panelLabel(this, "03:00", row_->labelFont, 30, at(27, 100));
    scoreLabel_ = panelLabel(this, engine::format(row_->scoreFormat, score_global), row_->labelFont, 25,
                             at(27, 155));

    setTouchEnabled(true);
    LumoTimer::LumoSchedule(this, engine::scheduleSelector(&LevelScene::display_time), 1.0f);

    for (int i = 1; i <= kN; ++i) {
        std::snprintf(file, sizeof file, names.panelPattern, i);
        panels_[i] = LumoImage::imageAdd(this, file);
    }
    for (int i = 1; i <= kN; ++i) panels_[i]->setVisible(false);
    // The seven slots lie 90 design units apart, from x = 380 for j = 1 to x = 920 for j = 7. The
    // other eight panels stay hidden and without a slot until remove_obj1 hands them one.
    for (int j = 1; j <= 7; ++j) {
        LumoImage* panel = panels_[picked_[j]];
        panel->setVisible(true);
        panel->setPosition(at(290.0f + 90.0f * j, 150));
        panel->setScale(s * row_->panelFactor);
    }

    GoogleAnalytics::sendScreen(engine::format("Brambleton_Level%dScene", n));
    return true;
}

void LevelScene::computeHomes() {
    const engine::Size w = engine::Director::shared().getWinSize();
    // The table counts objects from 0 and the members from 1, hence the i - 1.
    for (int i = 1; i <= kN; ++i) {
        const levels::HomePoint home = levels::homePosition(row_->objects[i - 1], w.width, w.height);
        homeX_[i] = home.x;
        homeY_[i] = home.y;
    }
}

// Draws numbers from 1 to 15 and throws repeats away until seven different ones are stored. A draw
// of 31 gives 31 % 15 + 1 = 2; a later 46 also gives 2 and is dropped. The search covers all seven
// slots, so those still unfilled must not hold a number from 1 to 15.
void LevelScene::pickSeven() {
    int accepted = 1;
    int next = 1;
    while (accepted < 8) {
        const int r = static_cast<int>(engine::Random::next32() % 15u) + 1;
        const bool fresh = std::find(picked_ + 1, picked_ + 8, r) == picked_ + 8;
        if (fresh && next <= 7) {
            picked_[next++] = r;
            ++accepted;
        }
    }
}

// ------------------------------------------------------------------ touches

bool LevelScene::hitsHintButton(const Point& p) const {
    if (hintButton_->boundingBox().containsPoint(p)) return true;
    return row_->hintLabelIsButton && hintLabel_->boundingBox().containsPoint(p);
}

void LevelScene::onTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    // Only the first touch of the set counts. It is converted to this layer's space, in which the
    // children's bounding boxes are given.
    const Point p = convertToNodeSpace(touches.front()->location());

    if (pauseButton_->boundingBox().containsPoint(p))
        pauseAction();
    else if (hitsHintButton(p))
        hintAction();

    for (int i = 1; i <= kN; ++i) {
        if (!objects_[i]->boundingBox().containsPoint(p)) continue;
        // An object can be taken only if it is not found yet, its picture is in the panel and it
        // rests at its home. Failing this moves on to the next index, so a wanted object that
        // overlaps an unwanted one can still be hit.
        if (foundFlag_[i] != 0 || !panels_[i]->isVisible() || !isAtHome(i)) continue;
        // Lifts the object to a depth of 11 to 25 for its flight, still below the effects at 500.
        reorderChild(objects_[i], i + 10);
        // Marked at the tap and not at the landing: the object stays at home while it grows, and a
        // second tap in that time would score again.
        foundFlag_[i] = 1;
        imageObject_Click(static_cast<int>(p.x), static_cast<int>(p.y), objects_[i], panels_[i]);
        break;
    }

    // The panel strip: taps there never cost points, whatever they hit.
    if (p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 200) return;
    // Touching an object costs nothing, even when it is not wanted. A successful tap ends here
    // too, because the object found above has not moved yet.
    for (int i = 1; i <= kN; ++i)
        if (objects_[i]->boundingBox().containsPoint(p)) return;

    LumoSound::playEffect("incorrect.ogg");
    engine::Label* minus = engine::Label::create("-5", "Helvetica", 30);
    minus->setPosition(p);
    minus->setColor(kLabelColour);
    minus->setScale(meanScale());
    addChild(minus, 500);
    const Point to = at(40, 155);
    // The points go only when value5 runs, about 0.6 seconds after the tap, as the label reaches
    // the score. The nullptr ends the variable argument list.
    minus->runAction(LumoSequence::applySequence(LumoMoveTo::applyMove(0.5f, to.x, to.y),
                                                 LumoDelayTime::applyDelayTime(0.1f), LumoHide::create(),
                                                 LumoCallFunc::create(this, engine::callSelector(&LevelScene::value5)),
                                                 nullptr));
}

void LevelScene::imageObject_Click(int x, int y, LumoImage* object, LumoImage* panel) {
    const float s = meanScale();
    LumoSound::playEffect("correct.ogg");

    engine::Label* plus = engine::Label::create("+10", "Helvetica", 30);
    plus->setPosition(float(x), float(y));
    plus->setColor(kLabelColour);
    plus->setScale(s);
    plus->setVisible(true);
    addChild(plus);
    const Point score = scoreLabel_->getPosition();
    plus->runAction(LumoSequence::applySequence(LumoMoveTo::applyMove(0.5f, score.x, score.y),
                                                LumoDelayTime::applyDelayTime(0.1f), LumoHide::create(),
                                                LumoCallFunc::create(this, engine::callSelector(&LevelScene::value10)),
                                                nullptr));

    LumoParticle* stars = LumoParticle::particleAdd(this, "star.plist", float(x), float(y));
    stars->setScale(s);
    reorderChild(stars, 501);

    // The slot is read at the tap and the flight keeps heading there. Growing takes 0.5 seconds
    // and the parallel part as long as its longest action, 2 seconds, so remove_obj1 runs 2.5
    // seconds plus waitBeforeRemoval after the tap.
    const Point slot = panel->getPosition();
    object->runAction(LumoSequence::applySequence(
        LumoScaleTo::applyScale(0.5f, s * 1.5f),
        LumoSpawn::applySpawn(LumoMoveTo::applyMove(1.5f, slot.x, slot.y), LumoScaleTo::applyScale(2.0f, s),
                              LumoRotateTo::applyRotate(1.5f, 360), nullptr),
        LumoDelayTime::applyDelayTime(row_->waitBeforeRemoval),
        LumoCallFuncN::create(this, engine::callNSelector(&LevelScene::remove_obj1)), nullptr));
}

// Runs when a found object has landed. The callback carries just the node, so its index is looked
// up by pointer.
void LevelScene::remove_obj1(engine::Node* object) {
    int i = 1;
    while (i <= kN && objects_[i] != object) ++i;
    if (i > kN) return;  // only our own objects' flights call this

    objects_[i]->setVisible(false);
    panels_[i]->setVisible(false);
    // Counts landings, while foundFlag_ marks taps; the two differ as long as the object is in
    // flight.
    ++foundCount_[i];

    // The lowest-numbered picture that is neither shown nor used up takes over the freed slot.
    // Seven pictures start in the panel, so the first eight landings bring in a new one and the
    // last seven leave their slot empty.
    for (int k = 1; k <= kN; ++k) {
        if (panels_[k]->isVisible() || foundCount_[k] != 0) continue;
        panels_[k]->setVisible(true);
        panels_[k]->setPosition(panels_[i]->getPosition());
        panels_[k]->setScale(meanScale());
        break;
    }

    // Several objects can be in flight at once, so the level is complete only when all fifteen
    // have landed, whatever the order of the taps.
    int found = 0;
    for (int k = 1; k <= kN; ++k)
        if (foundCount_[k] == 1) ++found;
    if (found == kN) beginCompletion();
}

void LevelScene::showScore() { scoreLabel_->setString(engine::format(row_->scoreFormat, score_global)); }

void LevelScene::value10() {
    score_global = saturatingAdd(score_global, 10);
    showScore();
}

void LevelScene::value5() {
    score_global = saturatingAdd(score_global, -5);
    showScore();
}

void LevelScene::beginCompletion() {
    // A player who found everything must not be shown the failed screen in
    // the three seconds before the completed one.
    LumoTimer::LumoUnschedule(this, engine::scheduleSelector(&LevelScene::display_time));
    stopAllActions();

    const int n = row_->number;
    completionLabel_ = engine::Label::create(engine::format("level %d completed", n), "Helvetica", 60,
                                             engine::Size(1000, 500), engine::Label::Center);
    completionLabel_->setAnchorPoint(Point(0, 0.5f));
    completionLabel_->setVisible(true);
    completionLabel_->setScale(meanScale());
    addChild(completionLabel_);

    hint_global = saturatingAdd(hint_global, 1);
    // Set before CompleteScreen builds the next screen, whose init and buttons read it.
    level = n;
    // The last find is already in the score: its +10 arrives about 0.6 seconds after the tap, and
    // the landing that leads here comes at least 2.5 seconds after it.
    if (row_->logsScoreOnCompletion)
        engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "%d", score_global);

    // The flag keeps the sound and the particles from starting twice. It also tells pauseAction to
    // open no overlay and display_time to stop.
    if (completionStarted_ == 0) {
        setTouchEnabled(false);
        if (row_->stopsEffectsOnCompletion) LumoSound::stopAllEffects();
        LumoSound::playEffect("Particle.ogg");
        const Point centre = at(515, 384);
        LumoParticle::particleAdd(this, "Partical_gloden.plist", centre.x, centre.y);
        completionStarted_ = 1;
    }

    // Hidden at once, the label serves as the carrier of the three-second delay before
    // CompleteScreen.
    completionLabel_->setVisible(false);
    completionLabel_->runAction(LumoSequence::applySequence(
        LumoDelayTime::applyDelayTime(3.0f),
        LumoCallFunc::create(this, engine::callSelector(&LevelScene::CompleteScreen)), nullptr));
}

void LevelScene::CompleteScreen() {
    // The picture and label pointers kept in this object are not cleared here, so they must not be
    // used afterwards; emptied_ records that the children are gone.
    removeAllChildren(true);
    emptied_ = true;
    LumoNavigation::presentView(LevelCompletedScene::scene());
}

// ------------------------------------------------------------------ countdown and hints

void LevelScene::display_time(float) {
    // A resume from a pause overlay can restart the tick after the last find.
    if (completionStarted_) {
        LumoTimer::LumoUnschedule(this, engine::scheduleSelector(&LevelScene::display_time));
        return;
    }
    // Borrows from the minutes when the seconds were already 0: 2:00 gives old = 0, then -1, and
    // ends as 1:59.
    const int old = *seconds_;
    *seconds_ = old - 1;
    if (old == 0) {
        *minutes_ -= 1;
        *seconds_ = 59;
    }
    if (*minutes_ == 0 && *seconds_ == 0) {
        stopAllActions();
        engine::Label* up = engine::Label::create("Times up", "Helvetica", 60, engine::Size(1000, 500),
                                                  engine::Label::Center);
        up->setAnchorPoint(Point(0, 0.5f));
        up->setVisible(true);
        addChild(up);
        LumoNavigation::pushView(LevelFailedScene::scene());
        // The level stays on the stack beneath the failed screen, so its tick has to go; one more
        // would turn 0:00 into -1:59.
        LumoTimer::LumoUnschedule(this, engine::scheduleSelector(&LevelScene::display_time));
    }
    // The zero before the minutes is fixed, which suits a countdown that starts at 3. Seconds
    // below 10 get one of their own, so 2:05 shows as 02:05.
    timerLabel_->setString(engine::format(*seconds_ > 9 ? "0%d:%d" : "0%d:0%d", *minutes_, *seconds_));
}

// Marks the first object in index order that can still be found, so asking again before finding it
// marks the same one and spends another hint. With no hints left, nothing happens, not even a
// sound.
void LevelScene::hintAction() {
    for (int i = 1; i <= kN; ++i) {
        // A found object grows at its home for half a second before it leaves:
        // it is flying already and must not take a hint.
        if (hint_global <= 0 || !panels_[i]->isVisible() || !isAtHome(i) || foundFlag_[i] != 0) continue;
        LumoSound::playEffect("Hint.ogg");
        hint_global -= 1;
        hintLabel_->setString(engine::format("%d ", hint_global));
        const Point at = objects_[i]->getPosition();
        LumoParticle* mark = LumoParticle::particleAdd(this, "hint.plist", at.x, at.y);
        mark->setScale(meanScale());
        reorderChild(mark, 500);
        return;
    }
}

// ------------------------------------------------------------------ pause and back key

void LevelScene::pauseAction() {
    if (completionStarted_ == 0) {
        LumoSound::playEffect("Button.ogg");
        // Stops the clock while the overlay is up; a resume has to schedule the tick again.
        LumoTimer::LumoUnschedule(this, engine::scheduleSelector(&LevelScene::display_time));
        PauseScene* overlay = PauseScene::create();
        *pauseGlobalOf(row_->number) = overlay;
        if (overlay) addChild(overlay, 500);
    }
    // Sends the next back key into the overlay branch of onBackKey instead of out of the level.
    pauseOpen_ = 1;
}

void LevelScene::onBackKey() {
    if (pauseOpen_ == 1) {
        // The global may still name an overlay of an earlier level scene, long
        // gone: compare addresses before touching it.
        PauseScene* overlay = *pauseGlobalOf(row_->number);
        // Stays false when the overlay is not among the children, so the tick is not scheduled a
        // second time.
        bool wasShown = false;
        for (engine::Node* child : getChildren()) {
            if (child == static_cast<engine::Node*>(overlay)) {
                // Visibility is read before the removal, which may destroy the child. The loop
                // must then end, because the removal changes the list it walks.
                wasShown = child->isVisible();
                removeChild(child, true);
                break;
            }
        }
        pauseOpen_ = 0;
        // A shown overlay stopped the clock and its resume button goes with
        // it: restart the countdown as resume would, or it stays frozen for
        // the rest of the level. A hidden one was resumed already.
        if (wasShown) LumoTimer::LumoSchedule(this, engine::scheduleSelector(&LevelScene::display_time), 1.0f);
        return;
    }
    // With no pause pending, the back key gives the level up; score and hints stay as they are in
    // the globals.
    engine::Director::shared().replaceScene(LevelSelectionScene::scene());
}
