// The level table: what differs between the fifteen levels. Everything else
// about a level is the same code (LevelScene).
#pragma once

namespace levels {

inline constexpr int kLevelCount = 15;
inline constexpr int kObjectCount = 15;

struct DesignPoint {
    int x, y;
};

enum class ButtonScale {
    Mean,              // s
    UniformFactor,     // s x factor
    PerAxisFactor,     // W/1024 x factor, H/768 x factor
};

struct LevelRow {
    int number;                       // 1..15
    DesignPoint objects[kObjectCount];  // object i at index i - 1
    const char* labelFont;            // "GROBOLD" or "Cheeseburger"
    ButtonScale pauseScale;
    ButtonScale hintScale;
    float buttonFactor;               // 0.95 where a factor applies
    int hintDesignY;                  // 90 or 95
    float panelFactor;                // 0.85, Level 2: 0.7
    float waitBeforeRemoval;          // 0.5 s, Level 2: 0.1 s
    const char* scoreFormat;          // "%d" in Level 1, "%d " elsewhere
    bool countdownInGlobals;          // Level 1 keeps minutes/seconds in the globals
    bool hintLabelIsButton;           // Level 1: the hint-count label acts as hint button
    bool stopsEffectsOnCompletion;    // Level 1
    bool logsScoreOnCompletion;       // Levels 2..15
};

// An object's home in whole window points, in a window of winW x winH points:
// the design point carried over and truncated, then lifted by 30 design points
// when it would land in the band 200..260 just above the panel.
struct HomePoint {
    int x, y;
};
HomePoint homePosition(DesignPoint d, float winW, float winH);

// Row of level n (1..15); nullptr outside that range.
const LevelRow* row(int n);

// Asset names of level n (1..15), formed from the number.
struct AssetNames {
    char background[64];
    char upperObjects[64];
    char objectPattern[64];  // contains %d for the object number
    char panelPattern[64];
};
AssetNames assetNames(int n);

}  // namespace levels
