// All fifteen levels won in a row, as a player would: read the panel, tap each
// listed object at its home, and go on with the completed screen's next
// button. The harness fails the run on any missing file.
#include <gtest/gtest.h>

#include <iostream>

#include "LevelCompletedScene.h"
#include "LevelScenes.h"
#include "tests/game/LevelFixture.h"

using test::LevelPlay;

namespace {

// The listed object the player goes for: leftmost in the panel, still at home.
int nextTarget(const LevelPlay& play) {
    for (int i : play.panel())
        if (!play.lv().foundFlag(i) && play.lv().isAtHome(i)) return i;
    return 0;
}

}  // namespace

TEST(Playthrough, WinsEveryLevelByTappingListedObjectsAtHome) {
    LevelPlay play(1, 2024);
    hint_global = 100;
    score_global = 0;
    std::vector<std::string> shadowed;  // homes where a lower listed object won
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_TRUE(play.game.sceneIs("Level" + std::to_string(n) + "Scene")) << play.game.sceneName();
        EXPECT_EQ(play.lv().number(), n);
        EXPECT_EQ(startlevel, n);
        // Homes inside a lower-numbered object's box: a tap there takes that
        // object while it is listed.
        for (int i = 1; i <= 15; ++i)
            if (const int over = play.lowestObjectAt(play.home(i), i); over != 0 && over < i)
                std::cout << "[ covered home ] level " << n << ": object " << i << " lies in object " << over
                          << "'s box\n";
        int finds = 0;
        for (int guard = 0; guard < 60 && finds < 15; ++guard) {
            const int target = nextTarget(play);
            if (target == 0) {
                play.game.wait(0.5);  // everything listed is in the air
                continue;
            }
            const int before = play.foundTotal();
            play.tapHome(target);
            ASSERT_EQ(play.foundTotal(), before + 1) << "tap at the home of " << target << " found nothing";
            ++finds;
            if (!play.lv().foundFlag(target)) {
                shadowed.push_back("level " + std::to_string(n) + ": object " + std::to_string(target) +
                                   " under object " + std::to_string(play.lowestObjectAt(play.home(target))));
            }
            play.game.wait(1.0);  // several flights overlap
        }
        ASSERT_EQ(finds, 15);
        play.game.wait(3.2);  // the last flight ends and the completion begins
        ASSERT_TRUE(play.lv().isCompletionStarted());
        play.game.wait(3.1);
        ASSERT_TRUE(play.game.sceneIs("LevelCompletedScene")) << play.game.sceneName();
        EXPECT_EQ(level, n);
        EXPECT_EQ(score_global, 150 * n);
        EXPECT_EQ(hint_global, 100 + n);
        auto* done = play.game.layerAs<LevelCompletedScene>();
        ASSERT_NE(done, nullptr);
        if (n == 15) {
            EXPECT_FALSE(done->nextButton()->isVisible());
            break;
        }
        play.tapCentre(done->nextButton());
    }
    EXPECT_TRUE(play.game.sceneIs("LevelCompletedScene"));
    for (const std::string& s : shadowed) std::cout << "[ shadowed ] " << s << "\n";
}
