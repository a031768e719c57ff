// Grid and tile effects: the mesh at t = 0, a mid-point and t = 1, read
// without drawing; when the grid comes and goes; and the perspective draw.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/GridEffects.h"
#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "scene_fixture.h"

namespace {

using namespace engine;
using scenetest::SceneTest;

constexpr float kPi = 3.14159265358979f;
constexpr float W = 120, H = 80;  // the node's content size

class GridEffectsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        node->retain();
        node->setContentSize(Size(W, H));
    }
    void TearDown() override {
        ActionManager::shared().removeAll();
        node->release();
        SceneTest::TearDown();
    }
    // Starts the effect on the node by hand and holds it for the test.
    GridAction* start(GridAction* a) {
        a->retain();
        held_.push_back(a);
        a->startWithTarget(node);
        return a;
    }
    ~GridEffectsTest() override {
        for (GridAction* a : held_) a->release();
    }
    Node* node = nullptr;
    std::vector<GridAction*> held_;
};

bool sameV(const Vertex3& a, const Vertex3& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

std::string str(const Vertex3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Every vertex (Grid3D) compared with a function of its original position.
::testing::AssertionResult meshIs(const GridBase& g, const std::function<Vertex3(Vertex3, int, int)>& want) {
    for (int y = 0; y <= g.size().rows; ++y)
        for (int x = 0; x <= g.size().columns; ++x) {
            Vertex3 w = want(g.originalVertex(x, y), x, y), got = g.vertex(x, y);
            if (!sameV(got, w))
                return ::testing::AssertionFailure()
                       << "vertex (" << x << ", " << y << "): expected " << str(w) << ", got " << str(got);
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult tilesAre(const GridBase& g,
                                    const std::function<GridBase::Quad(GridBase::Quad, int, int)>& want) {
    for (int y = 0; y < g.size().rows; ++y)
        for (int x = 0; x < g.size().columns; ++x) {
            GridBase::Quad w = want(g.originalTile(x, y), x, y), got = g.tile(x, y);
            if (!sameV(got.bl, w.bl) || !sameV(got.br, w.br) || !sameV(got.tl, w.tl) || !sameV(got.tr, w.tr))
                return ::testing::AssertionFailure() << "tile (" << x << ", " << y << "): expected bl " << str(w.bl)
                                                     << " tr " << str(w.tr) << ", got bl " << str(got.bl) << " tr "
                                                     << str(got.tr);
        }
    return ::testing::AssertionSuccess();
}

auto flat = [](Vertex3 o, int, int) { return o; };
auto flatTile = [](GridBase::Quad q, int, int) { return q; };

float tileSide(const GridBase::Quad& q) { return q.tr.x - q.bl.x; }

// ------------------------------------------------------------------ the mesh itself

TEST_F(GridEffectsTest, MeshCoversTheContent) {
    GridBase g(GridSize{4, 2}, Size(W, H), false);
    EXPECT_TRUE(sameV(g.originalVertex(0, 0), {0, 0, 0}));
    EXPECT_TRUE(sameV(g.originalVertex(4, 2), {W, H, 0}));
    EXPECT_TRUE(sameV(g.originalVertex(1, 1), {W / 4, H / 2, 0}));
    GridBase t(GridSize{3, 2}, Size(W, H), true);
    GridBase::Quad q = t.originalTile(2, 1);
    EXPECT_TRUE(sameV(q.bl, {2 * W / 3, H / 2, 0}));
    EXPECT_TRUE(sameV(q.br, {W, H / 2, 0}));
    EXPECT_TRUE(sameV(q.tl, {2 * W / 3, H, 0}));
    EXPECT_TRUE(sameV(q.tr, {W, H, 0}));
    // Out of range and wrong kind: logged, a zero vertex, no crash.
    EXPECT_TRUE(sameV(g.vertex(5, 0), {0, 0, 0}));
    EXPECT_TRUE(sameV(t.vertex(0, 0), {0, 0, 0}));
    EXPECT_GE(logged("grid: no vertex", false), 2);
    GridBase bad(GridSize{0, -3}, Size(W, H), false);
    EXPECT_EQ(bad.size().columns, 1);
    EXPECT_EQ(bad.size().rows, 1);
}

// ------------------------------------------------------------------ Grid3D effects

// A vertex the test expects at (x, y, z) at progress t.
struct MeshPoint {
    float t;
    int x, y;  // corner index
    Vertex3 want;
};

::testing::AssertionResult vertexIs(const GridBase& g, const MeshPoint& p) {
    Vertex3 got = g.vertex(p.x, p.y);
    if (sameV(got, p.want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "t " << p.t << ", vertex (" << p.x << ", " << p.y << "): expected "
                                         << str(p.want) << ", got " << str(got);
}

TEST_F(GridEffectsTest, Waves3DLiftsZByTheWave) {
    // 6 x 4 cells of 20 x 20 points; 2 waves of height 15. Worked by hand
    // from the wave z = 15 sin(4 pi t + (x + y) / 100):
    //   t = 0:     sin 0.2 = 0.19867, sin 1 = 0.84147, sin 2 = 0.90930;
    //   t = 1/8:   a quarter wave on, so cos: cos 0 = 1, cos 1 = 0.54030, cos 2 = -0.41615;
    //   t = 1/4:   half a wave on, so the sign turns.
    const MeshPoint points[] = {
        {0, 0, 0, {0, 0, 0}},          {0, 1, 0, {20, 0, 2.9800f}},     {0, 3, 2, {60, 40, 12.6221f}},
        {0, 6, 4, {120, 80, 13.6395f}}, {0.125f, 0, 0, {0, 0, 15}},     {0.125f, 3, 2, {60, 40, 8.1045f}},
        {0.125f, 6, 4, {120, 80, -6.2422f}}, {0.25f, 3, 2, {60, 40, -12.6221f}}, {1, 3, 2, {60, 40, 12.6221f}},
    };
    GridAction* a = start(effects::waves3D(2, GridSize{6, 4}, 2, 15));
    GridBase& g = *a->grid();
    for (const MeshPoint& p : points) {
        a->update(p.t);
        EXPECT_TRUE(vertexIs(g, p));
    }
    // The wave runs along the diagonal: corners on one anti-diagonal stand at
    // one height, and nothing moves in the picture plane.
    a->update(0.3f);
    EXPECT_NEAR(g.vertex(1, 2).z, g.vertex(3, 0).z, 1e-4f);
    EXPECT_NEAR(g.vertex(0, 3).z, g.vertex(2, 1).z, 1e-4f);
    EXPECT_NE(g.vertex(0, 3).z, g.vertex(1, 3).z);
    EXPECT_TRUE(meshIs(g, [&](Vertex3 o, int x, int y) { return Vertex3{o.x, o.y, g.vertex(x, y).z}; }));
}

TEST_F(GridEffectsTest, Ripple3DMovesOnlyInsideItsRadius) {
    // 12 x 8 cells of 10 x 10 points, centre (60, 40), radius 35, 3 waves of
    // height 20, falling off with the square of the share of the radius left.
    // Worked by hand:
    //   the centre (inside 35, fall 1): 20 sin 3.5 = -7.0157 at t = 0 and 1,
    //     and +7.0157 at t = 1/2 (three half waves on);
    //   (80, 40), 20 away (inside 15, fall 9/49): 20 (9/49) sin 1.5 = 3.6643;
    //   (90, 40), 30 away (inside 5, fall 1/49): 20 / 49 sin 0.5 = 0.1957;
    //   (100, 40), 40 away, and the corners: outside, flat.
    const MeshPoint points[] = {
        {0, 6, 4, {60, 40, -7.0157f}},   {0.5f, 6, 4, {60, 40, 7.0157f}}, {1, 6, 4, {60, 40, -7.0157f}},
        {0, 8, 4, {80, 40, 3.6643f}},    {0.5f, 8, 4, {80, 40, -3.6643f}}, {0, 9, 4, {90, 40, 0.1957f}},
        {0, 10, 4, {100, 40, 0}},        {0.5f, 10, 4, {100, 40, 0}},      {0.5f, 0, 0, {0, 0, 0}},
        {0.5f, 12, 8, {120, 80, 0}},
    };
    GridAction* a = start(effects::ripple3D(1, GridSize{12, 8}, Point(60, 40), 35, 3, 20));
    GridBase& g = *a->grid();
    for (const MeshPoint& p : points) {
        a->update(p.t);
        EXPECT_TRUE(vertexIs(g, p));
    }
    // Rings: every corner 30 away stands at one height, whichever way it lies.
    a->update(0.3f);
    const float ring = g.vertex(9, 4).z;
    EXPECT_NE(ring, 0);
    for (auto [x, y] : {std::pair{3, 4}, std::pair{6, 1}, std::pair{6, 7}})
        EXPECT_NEAR(g.vertex(x, y).z, ring, 1e-4f) << x << ", " << y;
}

TEST_F(GridEffectsTest, LiquidKeepsTheBorderAndMovesTheInside) {
    // 5 x 5 cells of 24 x 16 points; 2 waves of 6 points. Inside corners move
    // by 6 sin(4 pi t + x / 100) across and 6 sin(4 pi t + y / 100) up; worked
    // by hand:
    //   (24, 16) at t = 0: 24 + 6 sin 0.24 = 25.4262, 16 + 6 sin 0.16 = 16.9559;
    //   at t = 1/4 (half a wave on) the other way: 22.5738, 15.0441;
    //   (48, 48) at t = 1/8 (a quarter on): 48 + 6 cos 0.48 = 53.3220 both ways;
    //   (72, 64) at t = 0: 72 + 6 sin 0.72 = 75.9563, 64 + 6 sin 0.64 = 67.5832.
    const MeshPoint points[] = {
        {0, 1, 1, {25.4262f, 16.9559f, 0}}, {0.25f, 1, 1, {22.5738f, 15.0441f, 0}},
        {0.125f, 2, 3, {53.3220f, 53.3220f, 0}}, {0, 3, 4, {75.9563f, 67.5832f, 0}},
        {1, 1, 1, {25.4262f, 16.9559f, 0}},
    };
    GridAction* a = start(effects::liquid(1, GridSize{5, 5}, 2, 6));
    GridBase& g = *a->grid();
    for (const MeshPoint& p : points) {
        a->update(p.t);
        EXPECT_TRUE(vertexIs(g, p));
    }
    // The outline stays; inside, a column moves across as one and a row up as one.
    a->update(0.3f);
    for (int i = 0; i <= 5; ++i)
        for (auto [x, y] : {std::pair{0, i}, std::pair{5, i}, std::pair{i, 0}, std::pair{i, 5}})
            EXPECT_TRUE(sameV(g.vertex(x, y), g.originalVertex(x, y))) << "border " << x << ", " << y;
    EXPECT_NEAR(g.vertex(2, 1).x, g.vertex(2, 4).x, 1e-4f);
    EXPECT_NEAR(g.vertex(1, 3).y, g.vertex(4, 3).y, 1e-4f);
    EXPECT_NE(g.vertex(2, 1).x, g.originalVertex(2, 1).x);
}

TEST_F(GridEffectsTest, WavesFollowTheirDirectionFlags) {
    // 4 x 4 cells of 30 x 20 points, one wave of 10 points, a quarter of the
    // way in (so the sine of the phase is a cosine). Worked by hand: vertical
    // waves push x by 10 cos(y / 100), horizontal ones y by 10 cos(x / 100):
    //   (30, 20):  x 30 + 9.8007 = 39.8007, y 20 + 9.5534 = 29.5534;
    //   (60, 40):  x 60 + 9.2106 = 69.2106, y 40 + 8.2534 = 48.2534;
    //   (120, 80): x 120 + 6.9671 = 126.9671, y 80 + 3.6236 = 83.6236.
    struct Corner {
        int x, y;
        float pushedX, pushedY;
    } corners[] = {{1, 1, 39.8007f, 29.5534f}, {2, 2, 69.2106f, 48.2534f}, {4, 4, 126.9671f, 83.6236f}};
    struct Case {
        bool horizontal, vertical;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.vertical));
        GridAction* a = start(effects::waves(1, GridSize{4, 4}, 1, 10, c.horizontal, c.vertical));
        a->update(0.25f);
        for (const Corner& k : corners) {
            const Vertex3 o = a->grid()->originalVertex(k.x, k.y);
            const Vertex3 want{c.vertical ? k.pushedX : o.x, c.horizontal ? k.pushedY : o.y, 0};
            EXPECT_TRUE(sameV(a->grid()->vertex(k.x, k.y), want)) << k.x << ", " << k.y;
        }
        // Everywhere: a row is pushed across as one, a column up as one, and
        // nothing moves along an axis whose flag is off.
        const GridBase& g = *a->grid();
        EXPECT_TRUE(meshIs(g, [&](Vertex3 o, int x, int y) {
            Vertex3 rowStart = g.vertex(0, y), columnFoot = g.vertex(x, 0);
            float dx = c.vertical ? rowStart.x - g.originalVertex(0, y).x : 0;
            float dy = c.horizontal ? columnFoot.y - g.originalVertex(x, 0).y : 0;
            return Vertex3{o.x + dx, o.y + dy, 0};
        }));
        a->stop();
    }
}

TEST_F(GridEffectsTest, TwirlTurnsAboutItsCentreAndRestsAtTheEnds) {
    const Point c(60, 40);
    GridAction* a = start(effects::twirl(1, GridSize{6, 4}, c, 1, 3));
    GridBase& g = *a->grid();
    a->update(0);
    EXPECT_TRUE(meshIs(g, flat));
    a->update(1);
    EXPECT_TRUE(meshIs(g, flat));
    a->update(0.25f);  // the peak of the swing
    int turned = 0;
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 6; ++x) {
            Vertex3 o = g.originalVertex(x, y), v = g.vertex(x, y);
            EXPECT_NEAR(std::hypot(v.x - c.x, v.y - c.y), std::hypot(o.x - c.x, o.y - c.y), 1e-3f)
                << "vertex (" << x << ", " << y << ") must stay at its distance from the centre";
            if (!sameV(o, v)) ++turned;
        }
    EXPECT_TRUE(sameV(g.vertex(3, 2), g.originalVertex(3, 2))) << "the centre stays";
    EXPECT_GT(turned, 20);
    // Farther vertices turn more: compare the angles of two on one ray.
    auto angle = [&](int x, int y) {
        Vertex3 o = g.originalVertex(x, y), v = g.vertex(x, y);
        return std::fabs(std::remainder(std::atan2(v.y - c.y, v.x - c.x) - std::atan2(o.y - c.y, o.x - c.x), 2 * kPi));
    };
    EXPECT_GT(angle(6, 2), angle(4, 2));
}

TEST_F(GridEffectsTest, Lens3DBulgesMostAtItsCentre) {
    const Point c(60, 40);
    GridAction* a = start(effects::lens3D(1, GridSize{12, 8}, c, 30));
    GridBase& g = *a->grid();
    for (float t : {0.0f, 0.5f, 1.0f}) {
        a->update(t);
        EXPECT_NEAR(g.vertex(6, 4).z, 0.7f * 30, 1e-3f) << t;
        EXPECT_EQ(g.vertex(0, 0).z, 0) << t;
        EXPECT_EQ(g.vertex(6, 4).x, 60) << "x and y stay";
    }
    // Falls off with the distance from the centre along a row.
    float prev = g.vertex(6, 4).z;
    for (int x = 7; x <= 12; ++x) {
        float z = g.vertex(x, 4).z;
        EXPECT_LE(z, prev) << x;
        prev = z;
    }
    EXPECT_EQ(g.vertex(9, 4).z, 0) << "30 points away: on the rim";
    EXPECT_GT(g.vertex(8, 4).z, 0);
}

TEST_F(GridEffectsTest, Shaky3DStaysInRangeRepeatsPerRunAndSettles) {
    auto offsets = [&](GridAction* a, float t) {
        a->update(t);
        std::vector<float> d;
        GridBase& g = *a->grid();
        for (int y = 0; y <= g.size().rows; ++y)
            for (int x = 0; x <= g.size().columns; ++x) {
                Vertex3 o = g.originalVertex(x, y), v = g.vertex(x, y);
                d.insert(d.end(), {v.x - o.x, v.y - o.y, v.z - o.z});
            }
        return d;
    };
    GridAction* a = start(effects::shaky3D(1, GridSize{5, 4}, 4, false));
    std::vector<float> first = offsets(a, 0), second = offsets(a, 0.5f);
    bool anyMoved = false;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_LE(std::fabs(first[i]), 4.0f);
        EXPECT_EQ(first[i], std::round(first[i])) << "whole points";
        if (i % 3 == 2) { EXPECT_EQ(first[i], 0) << "no z without the flag"; }
        anyMoved = anyMoved || first[i] != 0;
    }
    EXPECT_TRUE(anyMoved);
    EXPECT_NE(first, second) << "a new shake every update";
    // A fresh run of the same effect shakes the same way.
    GridAction* b = start(effects::shaky3D(1, GridSize{5, 4}, 4, false));
    EXPECT_EQ(offsets(b, 0), first);
    EXPECT_EQ(offsets(b, 0.5f), second);
    // With z: z moves too.
    GridAction* z = start(effects::shaky3D(1, GridSize{5, 4}, 4, true));
    std::vector<float> withZ = offsets(z, 0.1f);
    bool zMoved = false;
    for (size_t i = 2; i < withZ.size(); i += 3) zMoved = zMoved || withZ[i] != 0;
    EXPECT_TRUE(zMoved);
    a->update(1);
    EXPECT_TRUE(meshIs(*a->grid(), flat));
}

// ------------------------------------------------------------------ tiled effects

TEST_F(GridEffectsTest, ShakyTilesMoveWholeWithinRange) {
    GridAction* a = start(effects::shakyTiles3D(1, GridSize{4, 3}, 5, true));
    GridBase& g = *a->grid();
    a->update(0.4f);
    bool anyMoved = false;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            GridBase::Quad o = g.originalTile(x, y), q = g.tile(x, y);
            float dx = q.bl.x - o.bl.x, dy = q.bl.y - o.bl.y, dz = q.bl.z;
            EXPECT_LE(std::fabs(dx), 5.0f);
            EXPECT_LE(std::fabs(dy), 5.0f);
            EXPECT_LE(std::fabs(dz), 5.0f);
            EXPECT_TRUE(sameV(q.tr, {o.tr.x + dx, o.tr.y + dy, dz})) << "tile (" << x << ", " << y << ") keeps its shape";
            anyMoved = anyMoved || dx != 0 || dy != 0;
        }
    EXPECT_TRUE(anyMoved);
    a->update(1);
    EXPECT_TRUE(tilesAre(g, flatTile));
}

TEST_F(GridEffectsTest, ShatteredTilesBreakOnceAndStay) {
    GridAction* a = start(effects::shatteredTiles3D(1, GridSize{4, 3}, 6, false));
    GridBase& g = *a->grid();
    a->update(0);
    std::vector<GridBase::Quad> once;
    bool broken = false;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            GridBase::Quad o = g.originalTile(x, y), q = g.tile(x, y);
            once.push_back(q);
            using Corners = std::initializer_list<std::pair<Vertex3, Vertex3>>;
            for (auto [ov, qv] : Corners{{o.bl, q.bl}, {o.br, q.br}, {o.tl, q.tl}, {o.tr, q.tr}}) {
                EXPECT_LE(std::fabs(qv.x - ov.x), 6.0f);
                EXPECT_LE(std::fabs(qv.y - ov.y), 6.0f);
                EXPECT_EQ(qv.z, 0);
                broken = broken || !sameV(ov, qv, 0);
            }
        }
    EXPECT_TRUE(broken);
    for (float t : {0.5f, 1.0f}) {
        a->update(t);
        EXPECT_TRUE(tilesAre(g, [&](GridBase::Quad, int x, int y) { return once[size_t(y * 4 + x)]; })) << t;
    }
}

TEST_F(GridEffectsTest, ShuffleTilesEndOnAPermutationOfThePlaces) {
    GridAction* a = start(effects::shuffleTiles(1, GridSize{4, 4}, 25));
    GridBase& g = *a->grid();
    a->update(0);
    EXPECT_TRUE(tilesAre(g, flatTile));
    a->update(1);
    std::set<std::pair<int, int>> places;
    int movedTiles = 0;
    std::vector<GridBase::Quad> end;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            GridBase::Quad o = g.originalTile(x, y), q = g.tile(x, y);
            end.push_back(q);
            EXPECT_NEAR(tileSide(q), tileSide(o), 1e-3f);
            places.insert({int(std::lround(q.bl.x)), int(std::lround(q.bl.y))});
            if (!sameV(o.bl, q.bl)) ++movedTiles;
        }
    EXPECT_EQ(places.size(), 16u) << "every place taken exactly once";
    EXPECT_GT(movedTiles, 8);
    for (auto [px, py] : places) {
        EXPECT_EQ(px % 30, 0);
        EXPECT_EQ(py % 20, 0);
    }
    a->update(0.5f);
    EXPECT_TRUE(tilesAre(g, [&](GridBase::Quad o, int x, int y) {
        GridBase::Quad e = end[size_t(y * 4 + x)];
        float dx = (e.bl.x - o.bl.x) / 2, dy = (e.bl.y - o.bl.y) / 2;
        for (Vertex3* v : {&o.bl, &o.br, &o.tl, &o.tr}) {
            v->x += dx;
            v->y += dy;
        }
        return o;
    }));
    // Same seed, same shuffle; another seed, another one.
    GridAction* same = start(effects::shuffleTiles(1, GridSize{4, 4}, 25));
    same->update(1);
    EXPECT_TRUE(tilesAre(*same->grid(), [&](GridBase::Quad, int x, int y) { return end[size_t(y * 4 + x)]; }));
    GridAction* other = start(effects::shuffleTiles(1, GridSize{4, 4}, 26));
    other->update(1);
    EXPECT_FALSE(tilesAre(*other->grid(), [&](GridBase::Quad, int x, int y) { return end[size_t(y * 4 + x)]; }));
}

TEST_F(GridEffectsTest, FadeOutTilesShrinkInTheOrderOfTheirName) {
    struct Case {
        const char* name;
        std::function<GridAction*()> make;
        std::pair<int, int> first, last;  // the tile that goes first and the one that goes last
    };
    const GridSize gs{4, 4};
    const std::vector<Case> cases = {
        {"TR", [&] { return effects::fadeOutTRTiles(1, gs); }, {0, 0}, {3, 3}},
        {"BL", [&] { return effects::fadeOutBLTiles(1, gs); }, {3, 3}, {0, 0}},
        {"Up", [&] { return effects::fadeOutUpTiles(1, gs); }, {2, 0}, {2, 3}},
        {"Down", [&] { return effects::fadeOutDownTiles(1, gs); }, {1, 3}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridAction* a = start(c.make());
        GridBase& g = *a->grid();
        EXPECT_TRUE(g.isTiled());
        a->update(0);
        EXPECT_TRUE(tilesAre(g, flatTile));
        a->update(0.5f);
        GridBase::Quad first = g.tile(c.first.first, c.first.second), last = g.tile(c.last.first, c.last.second);
        EXPECT_NEAR(tileSide(first), 0, 1e-4f) << "the first tile is gone half-way";
        EXPECT_NEAR(tileSide(last), W / 4, 1e-4f) << "the last tile is whole half-way";
        // Shrinking keeps the tile's centre.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                GridBase::Quad o = g.originalTile(x, y), q = g.tile(x, y);
                EXPECT_NEAR(q.bl.x + q.tr.x, o.bl.x + o.tr.x, 1e-3f);
                EXPECT_NEAR(q.bl.y + q.tr.y, o.bl.y + o.tr.y, 1e-3f);
            }
        // Monotonic in time: tiles never grow back.
        float prev = tileSide(g.tile(1, 2));
        for (float t : {0.55f, 0.6f, 0.7f, 0.8f, 0.9f}) {
            a->update(t);
            float side = tileSide(g.tile(1, 2));
            EXPECT_LE(side, prev + 1e-5f) << t;
            prev = side;
        }
        a->update(1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_NEAR(tileSide(g.tile(x, y)), 0, 1e-5f);
        // The faded picture stays after the end.
        a->stop();
        EXPECT_EQ(node->getGrid(), a->grid());
        node->setGrid(nullptr);
    }
}

TEST_F(GridEffectsTest, TurnOffTilesVanishOneByOneInASeededOrder) {
    auto offAt = [&](GridAction* a, float t) {
        a->update(t);
        std::vector<bool> off;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x) off.push_back(tileSide(a->grid()->tile(x, y)) == 0);
        return off;
    };
    GridAction* a = start(effects::turnOffTiles(1, GridSize{4, 5}, 3));
    auto count = [](const std::vector<bool>& v) { return int(std::count(v.begin(), v.end(), true)); };
    EXPECT_EQ(count(offAt(a, 0)), 0);
    std::vector<bool> half = offAt(a, 0.5f);
    EXPECT_EQ(count(half), 10);
    EXPECT_EQ(count(offAt(a, 0.75f)), 15);
    std::vector<bool> later = offAt(a, 0.75f);
    for (size_t i = 0; i < half.size(); ++i)
        if (half[i]) { EXPECT_TRUE(later[i]) << "tile " << i << " came back"; }
    EXPECT_EQ(count(offAt(a, 1)), 20);
    // Not simply in reading order, and the same for the same seed.
    std::vector<bool> firstHalfInOrder(20, false);
    for (int i = 0; i < 10; ++i) firstHalfInOrder[size_t(i)] = true;
    EXPECT_NE(half, firstHalfInOrder);
    GridAction* b = start(effects::turnOffTiles(1, GridSize{4, 5}, 3));
    EXPECT_EQ(offAt(b, 0.5f), half);
    a->stop();
    EXPECT_EQ(node->getGrid(), a->grid()) << "the picture stays turned off";
}

TEST_F(GridEffectsTest, WavesTilesLiftWholeTiles) {
    GridAction* a = start(effects::wavesTiles3D(1, GridSize{4, 4}, 2, 12));
    for (float t : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(t);
        a->update(t);
        EXPECT_TRUE(tilesAre(*a->grid(), [&](GridBase::Quad q, int, int) {
            float z = std::sin(t * kPi * 2 * 2 + (q.bl.x + q.bl.y) * 0.01f) * 12;
            for (Vertex3* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->z = z;
            return q;
        }));
    }
}

TEST_F(GridEffectsTest, JumpTilesJumpInOppositePhaseOnACheckerboard) {
    GridAction* a = start(effects::jumpTiles3D(1, GridSize{4, 4}, 2, 30));
    GridBase& g = *a->grid();
    a->update(0);
    EXPECT_TRUE(tilesAre(g, flatTile));
    a->update(0.125f);  // the top of the first jump
    EXPECT_NEAR(g.tile(0, 0).bl.z, 30, 1e-3f);
    EXPECT_NEAR(g.tile(1, 0).tr.z, -30, 1e-3f);
    EXPECT_NEAR(g.tile(1, 1).tl.z, 30, 1e-3f);
    EXPECT_NEAR(g.tile(3, 2).br.z, -30, 1e-3f);
    EXPECT_EQ(g.tile(3, 2).br.x, g.originalTile(3, 2).br.x);
    a->update(1);
    EXPECT_TRUE(tilesAre(g, [](GridBase::Quad q, int, int) { return q; }));
}

// ------------------------------------------------------------------ effects without a grid argument

TEST_F(GridEffectsTest, FlipsTurnAboutTheirAxisAndEndMirrored) {
    struct Case {
        const char* name;
        std::function<GridAction*()> make;
        bool aboutVertical;
    };
    for (const Case& c : {Case{"FlipX3D", [] { return effects::flipX3D(1); }, true},
                          Case{"FlipY3D", [] { return effects::flipY3D(1); }, false}}) {
        SCOPED_TRACE(c.name);
        GridAction* a = start(c.make());
        GridBase& g = *a->grid();
        EXPECT_EQ(g.size().columns, 1);
        EXPECT_EQ(g.size().rows, 1);
        EXPECT_FALSE(g.isTiled());
        a->update(0);
        EXPECT_TRUE(meshIs(g, flat));
        a->update(0.5f);  // edge-on: the picture is a line through its centre, its edges out of the plane
        EXPECT_TRUE(meshIs(g, [&](Vertex3 o, int, int) {
            if (c.aboutVertical) return Vertex3{W / 2, o.y, o.x - W / 2};
            return Vertex3{o.x, H / 2, o.y - H / 2};
        }));
        a->update(1);
        EXPECT_TRUE(meshIs(g, [&](Vertex3 o, int, int) {
            if (c.aboutVertical) return Vertex3{W - o.x, o.y, 0};
            return Vertex3{o.x, H - o.y, 0};
        }));
        a->stop();
        EXPECT_EQ(node->getGrid(), nullptr) << "the flat picture comes back at the end";
    }
}

TEST_F(GridEffectsTest, FlipAboutAnAxisTurnsAcrossItAndEndsMirroredAcrossIt) {
    // Axis (3, 4), unit (0.6, 0.8), through the centre (60, 40). Worked by hand
    // for each corner: along = offset . (0.6, 0.8), across = offset . (-0.8, 0.6);
    // edge-on a corner sits at centre + along * axis, raised by across; at the
    // end it is centre + along * axis - across * (-0.8, 0.6).
    struct Corner {
        int x, y;
        Vertex3 edgeOn, end;
    } corners[] = {
        {0, 0, {19.2f, -14.4f, 24}, {38.4f, -28.8f, 0}},    // along -68, across 24
        {1, 0, {62.4f, 43.2f, -72}, {4.8f, 86.4f, 0}},      // along 4, across -72
        {0, 1, {57.6f, 36.8f, 72}, {115.2f, -6.4f, 0}},     // along -4, across 72
        {1, 1, {100.8f, 94.4f, -24}, {81.6f, 108.8f, 0}},   // along 68, across -24
    };
    GridAction* a = start(effects::flip3D(1, Point(3, 4)));
    GridBase& g = *a->grid();
    a->update(0);
    EXPECT_TRUE(meshIs(g, flat));
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "corner " << c.x << ", " << c.y);
        a->update(0.5f);
        EXPECT_TRUE(sameV(g.vertex(c.x, c.y), c.edgeOn)) << str(g.vertex(c.x, c.y));
        a->update(1);
        EXPECT_TRUE(sameV(g.vertex(c.x, c.y), c.end)) << str(g.vertex(c.x, c.y));
    }
    // A copy turns about the same axis.
    auto* copy = static_cast<GridAction*>(a->clone());
    a->stop();
    start(copy)->update(1);
    EXPECT_TRUE(sameV(copy->grid()->vertex(1, 0), corners[1].end));

    GridAction* none = start(effects::flip3D(1, Point(0, 0)));
    EXPECT_EQ(logged("flip3D: no axis direction, turning about the vertical"), 1)
        << "no direction: one line, and a flip about the vertical";
    none->update(1);
    EXPECT_TRUE(meshIs(*none->grid(), [](Vertex3 o, int, int) { return Vertex3{W - o.x, o.y, 0}; }));
}

TEST(Perspective, RaisedPointsGrowAboutTheEyesFootAndNothingBlowsUp) {
    // Eye 100 in front of the plane. Worked by hand: k = 100 / (100 - z), and
    // the divisor never below 5 (k at most 20).
    struct Case {
        Point eye;
        Vertex3 v;
        Point want;
    } cases[] = {
        {{0, 0}, {30, -20, 0}, {30, -20}},        // in the plane: where it is
        {{0, 0}, {30, -20, 50}, {60, -40}},       // half way up to the eye: twice as far out
        {{0, 0}, {30, -20, -100}, {15, -10}},     // as far behind as the eye is in front: half
        {{10, 10}, {30, -20, 50}, {50, -50}},     // about the eye's foot, not the origin
        {{0, 0}, {30, -20, 100}, {600, -400}},    // at the eye: twenty times
        {{0, 0}, {30, -20, 1000}, {600, -400}},   // behind it: no further
    };
    for (const Case& c : cases) {
        Point p = Perspective{c.eye, 100}.project(c.v);
        EXPECT_NEAR(p.x, c.want.x, 1e-3f) << c.v.z;
        EXPECT_NEAR(p.y, c.want.y, 1e-3f) << c.v.z;
    }
}

TEST_F(GridEffectsTest, SplitRowsAndColsSlideAlternately) {
    GridAction* rows = start(effects::splitRows(1, 3));
    EXPECT_EQ(rows->grid()->size().columns, 1);
    EXPECT_EQ(rows->grid()->size().rows, 3);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        rows->update(t);
        EXPECT_TRUE(tilesAre(*rows->grid(), [&](GridBase::Quad q, int, int y) {
            float dx = (y % 2 == 0 ? 1 : -1) * W * t;
            for (Vertex3* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->x += dx;
            return q;
        })) << t;
    }
    rows->stop();
    EXPECT_EQ(node->getGrid(), rows->grid()) << "the rows stay out";

    GridAction* cols = start(effects::splitCols(1, 4));
    EXPECT_EQ(cols->grid()->size().columns, 4);
    EXPECT_EQ(cols->grid()->size().rows, 1);
    EXPECT_NE(cols->grid(), rows->grid()) << "a grid of another shape is not reused";
    for (float t : {0.0f, 0.5f, 1.0f}) {
        cols->update(t);
        EXPECT_TRUE(tilesAre(*cols->grid(), [&](GridBase::Quad q, int x, int) {
            float dy = (x % 2 == 0 ? 1 : -1) * H * t;
            for (Vertex3* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->y += dy;
            return q;
        })) << t;
    }
    GridAction* zero = start(effects::splitRows(1, 0));
    EXPECT_EQ(zero->grid()->size().rows, 1);
    EXPECT_EQ(logged("splitRows: 0 rows, using 1"), 1);
}

// ------------------------------------------------------------------ lifecycle through the manager

TEST_F(GridEffectsTest, GridIsSetWhileRunningAndRemovedAtTheEnd) {
    EXPECT_EQ(node->getGrid(), nullptr);
    ActionManager::shared().addAction(effects::waves3D(0.5f, GridSize{4, 4}, 1, 5), node, false);
    ASSERT_NE(node->getGrid(), nullptr);
    EXPECT_TRUE(node->getGrid()->isActive());
    EXPECT_EQ(node->getGrid()->content(), Size(W, H));
    for (int i = 0; i < 20; ++i) ActionManager::shared().update(0.05f);
    EXPECT_EQ(ActionManager::shared().numberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(node->getGrid(), nullptr);

    // Stopped early (the node's actions stopped): removed too.
    ActionManager::shared().addAction(effects::liquid(5, GridSize{4, 4}, 1, 5), node, false);
    ActionManager::shared().update(0.05f);
    ASSERT_NE(node->getGrid(), nullptr);
    node->stopAllActions();
    EXPECT_EQ(node->getGrid(), nullptr);
}

TEST_F(GridEffectsTest, NodeWithoutASizeGetsAWindowSizedGrid) {
    Node* bare = Node::create();
    GridAction* a = effects::waves3D(1, GridSize{2, 2}, 1, 1);
    a->retain();
    a->startWithTarget(bare);
    EXPECT_EQ(a->grid()->content(), Size(480, 320));
    EXPECT_TRUE(sameV(a->grid()->originalVertex(2, 2), {480, 320, 0}));
    a->stop();
    a->release();
}

TEST_F(GridEffectsTest, EffectOfTheSameMeshCarriesOnFromTheLast) {
    GridAction* shuffle = start(effects::shuffleTiles(1, GridSize{3, 3}, 1));
    shuffle->update(1);
    GridBase* g = shuffle->grid();
    GridAction* fade = start(effects::fadeOutUpTiles(1, GridSize{3, 3}));
    EXPECT_EQ(fade->grid(), g);
    GridAction* flip = start(effects::flipX3D(1));
    EXPECT_NE(flip->grid(), g);
    EXPECT_EQ(node->getGrid(), flip->grid());
}

// ------------------------------------------------------------------ drawing

TEST_F(GridEffectsTest, DrawProjectsRaisedVerticesAwayFromTheCentre) {
    GridBase g(GridSize{2, 2}, Size(W, H), false);
    Texture* tex = new Texture(int(W), int(H));
    renderer.setRecording(true);
    renderer.clearRecords();
    AffineTransform shift;
    shift.tx = 100;
    shift.ty = 50;
    g.draw(renderer, tex, shift, 0.5f);
    ASSERT_EQ(renderer.draws().size(), 1u);
    const auto& flatDraw = renderer.draws()[0];
    EXPECT_EQ(flatDraw.texture, tex);
    EXPECT_EQ(flatDraw.vertices.size(), 9u);
    EXPECT_EQ(flatDraw.indices.size(), 2u * 2 * 6);
    // Flat: each vertex at its place, moved by the transform; texture v runs top-down.
    EXPECT_FLOAT_EQ(flatDraw.vertices[0].x, 100);
    EXPECT_FLOAT_EQ(flatDraw.vertices[0].y, 50);
    EXPECT_FLOAT_EQ(flatDraw.vertices[0].v, 1);
    EXPECT_FLOAT_EQ(flatDraw.vertices[8].x, 100 + W);
    EXPECT_FLOAT_EQ(flatDraw.vertices[8].v, 0);
    EXPECT_FLOAT_EQ(flatDraw.vertices[8].u, 1);
    EXPECT_EQ(flatDraw.vertices[0].color.a, 128);

    // Raise the top-right corner by a third of the eye distance (f = 1.5 H):
    // it is drawn 1.5 times as far from the centre.
    g.setVertex(2, 2, {W, H, 0.5f * H});
    g.draw(renderer, tex, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 2u);
    const Vertex& raised = renderer.draws()[1].vertices[8];
    EXPECT_NEAR(raised.x, W / 2 + (W / 2) * 1.5f, 1e-3f);
    EXPECT_NEAR(raised.y, H / 2 + (H / 2) * 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(raised.u, 1) << "texture coordinates stay with the original place";
    const Vertex& centre = renderer.draws()[1].vertices[4];
    EXPECT_NEAR(centre.x, W / 2, 1e-3f);

    // A tiled mesh draws four vertices per tile.
    GridBase tiles(GridSize{3, 2}, Size(W, H), true);
    tiles.draw(renderer, tex, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 3u);
    EXPECT_EQ(renderer.draws()[2].vertices.size(), 24u);
    EXPECT_EQ(renderer.draws()[2].indices.size(), 36u);
    tex->release();
}

}  // namespace
