// Process-wide game state shared between screens. Only the engine thread reads
// or writes these, so none is atomic or locked.
#pragma once

class PauseScene;

extern "C++" {

extern int score_global;   // total score; loaded from "a" at launch and on return
extern int hint_global;    // hints left; loaded from "b" (default 999)
extern int level;          // number (1-15) of the level completed last
extern int startlevel;     // number (1-15) of the level set up last
extern int minutes;        // Level 1's countdown digits
extern int seconds;
extern int music;          // 1 = music on, 0 = off
extern float ScalePixels;  // vertical view size in percent, as the Java side reported

// The pause overlay shown over each level (null until first opened).
extern PauseScene* pause_one;
extern PauseScene* pause_two;
extern PauseScene* pause_three;
extern PauseScene* pause_fourth;
extern PauseScene* pause_fifth;
extern PauseScene* pause_six;
extern PauseScene* pause_seven;
extern PauseScene* pause_eight;
extern PauseScene* pause_nine;
extern PauseScene* pause_ten;
extern PauseScene* pause_eleven;
extern PauseScene* pause_twelve;
extern PauseScene* pause_thirteen;
extern PauseScene* pause_fourteen;
extern PauseScene* pause_fifteen;

}  // extern "C++"

// Level n's pause global (pause_one for 1 ... pause_fifteen for 15); nullptr
// outside 1..15. The one list of them.
PauseScene** pauseGlobalOf(int n);

// Back to the start-of-process values (tests that boot the game repeatedly).
void resetGlobalState();
