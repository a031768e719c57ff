/*
 * Holds the game state that outlives a single screen and gives numbered access to the per-level
 * overlay pointers, so that callers need no switch over them. The starting values appear twice, in
 * the definitions and in resetGlobalState, and the two sets must be changed together.
 */
#include "Globals.h"

int score_global = 0;
int hint_global = 999;
int level = 0;
int startlevel = 0;
int minutes = 3;
int seconds = 1;
int music = 1;
float ScalePixels = 100.0f;

PauseScene* pause_one = nullptr;
PauseScene* pause_two = nullptr;
PauseScene* pause_three = nullptr;
PauseScene* pause_fourth = nullptr;
PauseScene* pause_fifth = nullptr;
PauseScene* pause_six = nullptr;
PauseScene* pause_seven = nullptr;
PauseScene* pause_eight = nullptr;
PauseScene* pause_nine = nullptr;
PauseScene* pause_ten = nullptr;
PauseScene* pause_eleven = nullptr;
PauseScene* pause_twelve = nullptr;
PauseScene* pause_thirteen = nullptr;
PauseScene* pause_fourteen = nullptr;
PauseScene* pause_fifteen = nullptr;

PauseScene** pauseGlobalOf(int n) {
    static PauseScene** const kPauses[] = {&pause_one,    &pause_two,    &pause_three,    &pause_fourth,   &pause_fifth,
                                           &pause_six,    &pause_seven,  &pause_eight,    &pause_nine,     &pause_ten,
                                           &pause_eleven, &pause_twelve, &pause_thirteen, &pause_fourteen, &pause_fifteen};
    constexpr int kCount = int(sizeof kPauses / sizeof kPauses[0]);
    return n >= 1 && n <= kCount ? kPauses[n - 1] : nullptr;
}

void resetGlobalState() {
    score_global = 0;
    hint_global = 999;
    level = 0;
    startlevel = 0;
    minutes = 3;
    seconds = 1;
    music = 1;
    ScalePixels = 100.0f;
    // The table's own bound ends the loop: pauseGlobalOf(16) returns nullptr. This clears the
    // pointers and releases no overlay.
    for (int n = 1; PauseScene** p = pauseGlobalOf(n); ++n) *p = nullptr;
}
