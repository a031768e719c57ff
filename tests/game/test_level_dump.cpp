// The level's fields of the headless dump, against the running level.
#include <gtest/gtest.h>

#include "GameHost.h"
#include "LevelScenes.h"
#include "engine/host/Host.h"
#include "tests/game/LevelFixture.h"

using test::LevelPlay;

namespace {

// Compares the level's fields in the headless dump with the live level. A dump is taken at once
// from the game's current state, and single values are cut out of its text and matched as raw
// JSON, quotes and brackets included. The tests follow finds through flight and landing, and check
// that level fields vanish once there is no populated level to describe.
std::string dumpNow() {
    GameHost host;
    engine::host::Json json;
    json.beginObject();
    host.addDumpFields(json);
    json.endObject();
    return json.str();
}

// Writes the numbers without spaces, as the dump does, because the comparison is by exact text; an
// empty vector gives "[]".
std::string list(const std::vector<int>& v) {
    std::string out = "[";
    for (size_t k = 0; k < v.size(); ++k) out += (k ? "," : "") + std::to_string(v[k]);
    return out + "]";
}

// Returns the raw text of the first value stored under the key, or "<absent>". It is a small
// scanner for this dump, not a JSON parser.
std::string field(const std::string& dump, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = dump.find(tag);
    if (at == std::string::npos) return "<absent>";
    const size_t from = at + tag.size();
    // A string runs to the next quote and is returned with both quotes; escaped quotes are not
    // handled.
    if (dump[from] == '"') return dump.substr(from, dump.find('"', from + 1) - from + 1);
    // Brackets are counted so that commas inside nested arrays do not end the value:
    // "[[30,170],[1,2]]" ends where the depth returns to 0. A plain number ends at the first comma
    // or closing brace.
    int depth = 0;
    for (size_t k = from; k < dump.size(); ++k) {
        if (dump[k] == '[') ++depth;
        if (dump[k] == ']' && --depth == 0) return dump.substr(from, k - from + 1);
        if (depth == 0 && (dump[k] == ',' || dump[k] == '}')) return dump.substr(from, k - from);
    }
    return dump.substr(from);
}

}  // namespace

TEST(LevelDump, ShowsLabelsPanelFoundFlyingAndHomes) {
    LevelPlay play(1, 3);
    LevelScene& lv = play.lv();
    std::string homes = "[";
    for (int i = 1; i <= 15; ++i)
        homes += (i > 1 ? ",[" : "[") + std::to_string(lv.homeX(i)) + "," + std::to_string(lv.homeY(i)) + "]";
    homes += "]";
    std::string d = dumpNow();
    EXPECT_EQ(field(d, "timer"), "\"03:00\"");
    EXPECT_EQ(field(d, "score_label"), "\"0\"");
    EXPECT_EQ(field(d, "hint_label"), "\"999\"");
    EXPECT_EQ(field(d, "panel"), list(play.panel()));
    EXPECT_EQ(field(d, "found"), "[]");
    EXPECT_EQ(field(d, "flying"), "[]");
    EXPECT_EQ(field(d, "homes"), homes);
    // A fixed value beside the computed one, so an error shared by homeX and the dump would still
    // show.
    EXPECT_EQ(field(d, "homes").substr(0, 9), "[[30,170]") << "Level 1 object 1";

    // Two in the air, then one landed: found keeps both, flying only the other.
    const int a = play.clearListed();
    ASSERT_NE(a, 0);
    play.tapHome(a);
    play.game.wait(1.0);
    const int b = play.clearListed();
    ASSERT_NE(b, 0);
    play.tapHome(b);
    d = dumpNow();
    // The dump lists objects by number, not in the order they were tapped, hence min before max.
    EXPECT_EQ(field(d, "flying"), list({std::min(a, b), std::max(a, b)}));
    // The first object is now 1.0 + 2.2 = 3.2 s from its tap and has landed; the second, at 2.2 s,
    // is still flying.
    play.game.wait(2.2);
    d = dumpNow();
    EXPECT_EQ(field(d, "found"), list({std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(field(d, "flying"), list({b}));
    EXPECT_EQ(field(d, "panel"), list(play.panel())) << "refilled slot in place, ordered by x";
    EXPECT_EQ(play.panel().size(), 7u);
    play.tapCentre(lv.hintButton());
    // Using one hint takes 999 to 998, and the label is rewritten with a trailing space that it
    // lacked at the start.
    EXPECT_EQ(field(dumpNow(), "hint_label"), "\"998 \"");
    EXPECT_EQ(field(dumpNow(), "score_label"), "\"20\"") << "both +10 have arrived";

    ASSERT_TRUE(play.game.open("LevelSelectionScene"));
    EXPECT_EQ(field(dumpNow(), "panel"), "<absent>") << "only while a level runs";
}

TEST(LevelDump, DumpBetweenTheLastChildGoneAndTheCompletedScreenIsSafe) {
    // The completed screen takes over at the frame after the level emptied
    // itself; a dump in between must not read the level's removed nodes.
    LevelPlay play(3);
    ASSERT_EQ(play.findAllButOne().size(), 14u);
    play.tapHome(play.panel().at(0));
    // Skips most of the last flight and the closing delay; the loop below then goes frame by
    // frame, since the state it looks for lasts a single frame.
    play.game.wait(5.5);
    int levelDumps = 0;
    for (int f = 0; f < 120 && !play.game.sceneIs("LevelCompletedScene"); ++f) {
        play.game.frame();
        const std::string d = dumpNow();
        // The scene is still the level's but its nodes are gone, so the fields must be left out
        // rather than read from them.
        if (play.game.sceneIs("Level3Scene") && play.level()->getChildrenCount() == 0) {
            EXPECT_EQ(field(d, "panel"), "<absent>") << "an emptied level has nothing to show";
            ++levelDumps;
        } else if (play.game.sceneIs("Level3Scene")) {
            EXPECT_EQ(field(d, "found"), list({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        }
    }
    EXPECT_EQ(levelDumps, 1) << "one frame ends with the emptied level still running";
    EXPECT_TRUE(play.game.sceneIs("LevelCompletedScene"));
}
