/*
 * Holds the values by which the fifteen levels differ and derives positions and asset names for
 * them. row() builds the whole table on its first call, running makeRow() once for each level, and
 * afterwards hands out pointers into that one copy. The table keeps coordinates in 1024 x 768
 * design units; homePosition() converts one of them for a given window. assetNames() works from
 * the level number alone. Levels count from 1 and arrays from 0, so lookups subtract 1.
 */
#include "LevelTable.h"

#include <cstdio>

namespace levels {

namespace {

// Object design coordinates, objects 1 to 15 of each level.
constexpr DesignPoint kObjects[kLevelCount][kObjectCount] = {
    {{65, 409}, {946, 338}, {229, 359}, {985, 258}, {800, 431}, {420, 500}, {520, 362}, {216, 510}, {520, 448}, {871, 292}, {470, 550}, {775, 234}, {422, 439}, {555, 559}, {353, 416}},
    {{490, 361}, {315, 600}, {636, 232}, {510, 462}, {231, 238}, {108, 405}, {620, 500}, {242, 631}, {251, 378}, {351, 383}, {941, 226}, {969, 470}, {355, 531}, {550, 550}, {898, 510}},
    {{394, 409}, {61, 336}, {563, 429}, {451, 570}, {645, 415}, {486, 236}, {525, 641}, {993, 382}, {760, 520}, {62, 575}, {138, 248}, {375, 602}, {278, 574}, {955, 470}, {180, 490}},
    {{260, 222}, {75, 550}, {323, 400}, {512, 500}, {37, 447}, {924, 500}, {248, 422}, {252, 349}, {275, 291}, {477, 529}, {92, 223}, {416, 297}, {689, 389}, {959, 380}, {148, 318}},
    {{691, 217}, {702, 361}, {210, 250}, {346, 407}, {606, 442}, {901, 418}, {855, 269}, {123, 584}, {543, 356}, {809, 392}, {766, 236}, {394, 290}, {568, 273}, {308, 308}, {161, 410}},
    {{475, 558}, {981, 550}, {215, 627}, {559, 263}, {375, 428}, {78, 321}, {771, 373}, {372, 214}, {958, 204}, {24, 458}, {735, 244}, {202, 600}, {848, 258}, {693, 383}, {200, 480}},
    {{29, 448}, {971, 472}, {45, 309}, {314, 524}, {342, 234}, {14, 541}, {878, 272}, {68, 488}, {573, 226}, {138, 343}, {786, 322}, {518, 271}, {661, 334}, {332, 363}, {426, 476}},
    {{521, 228}, {365, 463}, {986, 525}, {948, 306}, {183, 488}, {8, 372}, {167, 360}, {288, 245}, {799, 283}, {142, 650}, {170, 240}, {534, 315}, {89, 498}, {33, 635}, {924, 219}},
    {{590, 252}, {386, 341}, {343, 259}, {338, 313}, {849, 375}, {539, 298}, {107, 684}, {634, 346}, {900, 500}, {132, 384}, {788, 214}, {113, 500}, {737, 251}, {80, 631}, {377, 237}},
    {{462, 597}, {968, 217}, {646, 416}, {939, 236}, {799, 488}, {1004, 380}, {427, 593}, {642, 321}, {303, 506}, {968, 500}, {42, 336}, {967, 368}, {297, 655}, {117, 647}, {663, 500}},
    {{352, 411}, {482, 502}, {744, 521}, {188, 534}, {777, 225}, {838, 422}, {282, 258}, {372, 607}, {119, 509}, {415, 350}, {655, 319}, {134, 329}, {712, 538}, {249, 449}, {963, 332}},
    {{275, 463}, {28, 574}, {329, 266}, {379, 431}, {340, 689}, {204, 263}, {317, 556}, {86, 685}, {970, 400}, {270, 231}, {570, 529}, {860, 470}, {781, 348}, {572, 500}, {76, 274}},
    {{978, 454}, {635, 320}, {38, 463}, {722, 404}, {394, 437}, {612, 580}, {517, 488}, {491, 358}, {705, 306}, {901, 235}, {640, 417}, {74, 568}, {760, 445}, {78, 210}, {249, 631}},
    {{102, 357}, {277, 735}, {390, 536}, {158, 694}, {245, 444}, {735, 607}, {898, 659}, {927, 233}, {910, 527}, {290, 293}, {212, 657}, {965, 698}, {786, 426}, {51, 298}, {499, 560}},
    {{613, 208}, {308, 550}, {189, 542}, {977, 400}, {956, 403}, {204, 687}, {613, 562}, {790, 500}, {877, 241}, {101, 517}, {799, 256}, {981, 319}, {994, 523}, {489, 211}, {444, 450}},};

// n must be 1..15, because it indexes kObjects unchecked; the Table constructor passes nothing
// else.
LevelRow makeRow(int n) {
    LevelRow r{};
    r.number = n;
    for (int i = 0; i < kObjectCount; ++i) r.objects[i] = kObjects[n - 1][i];
    r.labelFont = n <= 2 ? "GROBOLD" : "Cheeseburger";
    r.buttonFactor = 0.95f;
    // The order of the tests matters: level 1 also satisfies n <= 5 and would lose its Mean hint
    // button if that branch came first.
    if (n == 1) {
        r.pauseScale = ButtonScale::UniformFactor;
        r.hintScale = ButtonScale::Mean;
    } else if (n <= 5) {
        r.pauseScale = ButtonScale::UniformFactor;
        r.hintScale = ButtonScale::UniformFactor;
    } else {
        r.pauseScale = ButtonScale::PerAxisFactor;
        r.hintScale = ButtonScale::PerAxisFactor;
    }
    r.hintDesignY = n == 1 ? 90 : 95;
    r.panelFactor = n == 2 ? 0.7f : 0.85f;
    r.waitBeforeRemoval = n == 2 ? 0.1f : 0.5f;
    // The trailing space is part of the text shown, so a score of 50 becomes "50 " from level 2
    // on.
    r.scoreFormat = n == 1 ? "%d" : "%d ";
    r.countdownInGlobals = n == 1;
    r.hintLabelIsButton = n == 1;
    r.stopsEffectsOnCompletion = n == 1;
    r.logsScoreOnCompletion = n != 1;
    return r;
}

struct Table {
    LevelRow rows[kLevelCount];
    Table() {
        for (int n = 1; n <= kLevelCount; ++n) rows[n - 1] = makeRow(n);
    }
};

}  // namespace

// The table is a function-local static: it is built once, even with several threads calling, and
// is not written to again. A returned pointer therefore stays good while the program runs, and
// callers may keep it, as LevelScene does in row_.
const LevelRow* row(int n) {
    static const Table table;
    if (n < 1 || n > kLevelCount) return nullptr;
    return &table.rows[n - 1];
}

// Traced for design point (420, 500) in a 480 x 320 window: x is 196.875, cut to 196; y is 208.33,
// cut to 208, which lies in the band, so 12.5 is added and 220.5 is cut to 220. The home is (196,
// 220).
HomePoint homePosition(DesignPoint d, float winW, float winH) {
    HomePoint home;
    home.x = static_cast<int>(winW * float(d.x) * (1.0f / 1024.0f));
    // The band limits are fixed window points, both inclusive, while the lift scales with the
    // window height. With 320 points of height, design y 480 to 626 gives 200 to 260 and is
    // lifted; 627 gives 261 and stays. The lift is applied once, so 200 becomes 212 and remains
    // inside the band.
    home.y = static_cast<int>(winH * float(d.y) / 768.0f);
    // The band is tested on the truncated window value, not the design value.
    if (home.y >= 200 && home.y <= 260) home.y = static_cast<int>(float(home.y) + winH * 30.0f / 768.0f);
    return home;
}

AssetNames assetNames(int n) {
    AssetNames names{};
    std::snprintf(names.background, sizeof names.background, "Backgrounds-Level-%02d.png", n);
    // Level 1 alone names its upper objects with one digit.
    if (n == 1)
        std::snprintf(names.upperObjects, sizeof names.upperObjects, "Upper-Objects-Level-1.png");
    else
        std::snprintf(names.upperObjects, sizeof names.upperObjects, "Upper-Objects-Level-%02d.png", n);
    // The patterns are formatted twice. Here %02d takes the level and %%d leaves a literal %d for
    // the object number, so level 7 yields "Hidden Objects Backgrounds Level 07 (%d).png". The
    // panel names below use hyphens where these use spaces.
    std::snprintf(names.objectPattern, sizeof names.objectPattern, "Hidden Objects Backgrounds Level %02d (%%d).png", n);
    std::snprintf(names.panelPattern, sizeof names.panelPattern, "Hidden-Objects-Panel-Level-%02d-(%%d).png", n);
    return names;
}

}  // namespace levels
