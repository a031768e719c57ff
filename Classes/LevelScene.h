// One hidden-object level: the painting, fifteen objects, the panel of seven,
// the countdown, hints, the pause overlay and the way out to the result
// screens. Level1Scene ... Level15Scene (LevelScenes.h) are this class with a
// row of the level table; nothing else differs between them.
//
// Positions are window points (480 x 320 on every device); the table's design
// points (1024 x 768) are carried over with design_space::at(). Object numbers are 1..15
// everywhere, as in the level table.
#pragma once

#include <string>

#include "DesignSpace.h"
#include "LevelTable.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class LumoImage;
class PauseScene;

class LevelScene : public engine::Layer {
public:
    ~LevelScene() override;
    bool init() override;

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // One tick of the countdown (scheduled every 1.0 s); dt is ignored.
    void display_time(float dt = 0.0f);
    // The effects of a find at (x, y): sound, "+10", stars and the flight.
    void imageObject_Click(int x, int y, LumoImage* object, LumoImage* panel);
    // End of an object's flight: the panel slot is refilled, the fifteenth
    // ends the level.
    void remove_obj1(engine::Node* object);
    void value10();
    void value5();
    void CompleteScreen();
    // Run by the touch handler.
    void pauseAction();
    void hintAction();

    // --- read by tests, dumps and the pause overlay; the pictures as nodes
    // (where they are, whether they show), so that readers need not know the
    // kit's image class
    int number() const { return row_->number; }
    const levels::LevelRow& row() const { return *row_; }
    engine::Node* objectPicture(int i) const;
    engine::Node* panelPicture(int i) const;
    int homeX(int i) const { return homeX_[i]; }
    int homeY(int i) const { return homeY_[i]; }
    bool isAtHome(int i) const;
    int foundFlag(int i) const { return foundFlag_[i]; }
    int foundCount(int i) const { return foundCount_[i]; }
    int picked(int j) const { return picked_[j]; }  // j = 1..7, in the order drawn
    engine::Label* timerLabel() const { return timerLabel_; }
    engine::Label* scoreLabel() const { return scoreLabel_; }
    engine::Label* hintLabel() const { return hintLabel_; }
    // What the three labels show.
    const std::string& timerText() const;
    const std::string& scoreText() const;
    const std::string& hintText() const;
    engine::Node* pauseButton() const;
    engine::Node* hintButton() const;
    bool isPauseOpen() const { return pauseOpen_ != 0; }
    bool isCompletionStarted() const { return completionStarted_ != 0; }
    // True once CompleteScreen has removed every node: the fields above then
    // name released nodes until the completed screen takes over.
    bool isEmptied() const { return emptied_; }
    int minutesLeft() const { return *minutes_; }
    int secondsLeft() const { return *seconds_; }

protected:
    explicit LevelScene(int n);
    // Scene holding layer as its only child (an empty scene when layer is null).
    static engine::Scene* sceneWith(LevelScene* layer);

private:
    void computeHomes();
    void pickSeven();
    void showScore();
    void beginCompletion();
    bool hitsHintButton(const engine::Point& p) const;

    const levels::LevelRow* row_;
    int pauseOpen_ = 0;
    LumoImage* background_ = nullptr;
    LumoImage* upperObjects_ = nullptr;
    LumoImage* frame_ = nullptr;
    LumoImage* pauseButton_ = nullptr;
    LumoImage* hintButton_ = nullptr;
    LumoImage* objects_[levels::kObjectCount + 1] = {};
    LumoImage* panels_[levels::kObjectCount + 1] = {};
    int ownSeconds_ = 0;
    int ownMinutes_ = 0;
    // Level 1 counts down in the globals, the others in the scene.
    int* seconds_ = &ownSeconds_;
    int* minutes_ = &ownMinutes_;
    int foundCount_[levels::kObjectCount + 1] = {};
    int homeX_[levels::kObjectCount + 1] = {};
    int homeY_[levels::kObjectCount + 1] = {};
    engine::Label* timerLabel_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::Label* hintLabel_ = nullptr;
    engine::Label* completionLabel_ = nullptr;
    int picked_[8] = {};
    int foundFlag_[levels::kObjectCount + 1] = {};
    int completionStarted_ = 0;
    bool emptied_ = false;
};

// Builds level n's layer (1..15) as the class of that number would; tests and
// tools use it to reach a level by number. nullptr outside 1..15.
engine::Scene* levelSceneFor(int n);
