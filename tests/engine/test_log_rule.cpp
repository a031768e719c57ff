// The log's severity rule (engine/README.md), across the modules: misuse of
// the engine is an Error line wherever it happens, a failed write is an Error
// line naming the file, bad input from outside a Warn line. Each case is a
// real misuse, failed write or bad input of a different module.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/GridEffects.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// Provokes one mistake after another in different engine modules and checks the severity of the
// log lines that follow. A case is a description and a function. logsOnlyAt empties the capture,
// runs the function and fails if nothing was logged or if a line has another priority. Three
// tables feed it: misuse and failed writes must give errors, bad input from outside must give
// warnings. The log capture is shared, so each check starts by throwing away what came before.
struct Case {
    const char* what;
    // Receives the fixture's renderer. Most cases ignore it and work on nodes, shared managers or
    // objects of their own.
    std::function<void(Renderer&)> run;
};

class LogRuleTest : public SceneTest {
protected:
    // The lines case logs: at least one, each at severity.
    ::testing::AssertionResult logsOnlyAt(const Case& c, LogPriority severity) {
        // Lines left by an earlier case would otherwise be judged as this one's.
        Log::takeCaptured();
        c.run(renderer);
        const std::vector<LogEntry> lines = Log::takeCaptured();
        // An empty list has to fail explicitly, because the loop below would pass it.
        if (lines.empty()) return ::testing::AssertionFailure() << c.what << ": nothing logged";
        for (const LogEntry& e : lines)
            if (e.priority != severity)
                return ::testing::AssertionFailure()
                       << c.what << ": \"" << e.text << "\" logged as " << Log::priorityLetter(e.priority)
                       << ", not " << Log::priorityLetter(severity);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LogRuleTest, MisuseIsAnErrorInEveryModule) {
    const Case cases[] = {
        {"scene: a null child", [](Renderer&) { Node::create()->addChild(nullptr); }},
        {"scene: a child added twice",
         [](Renderer&) {
             Node* parent = Node::create();
             Node* child = Node::create();
             parent->addChild(child);
             // This second parent is the mistake: the child already belongs to the first, whose
             // addChild is legitimate.
             Node::create()->addChild(child);
         }},
        {"scene: a null action", [](Renderer&) { Node::create()->runAction(nullptr); }},
        {"scene: one scale asked of a node scaled two ways",
         [](Renderer&) {
             Node* n = Node::create();
             // Only x is scaled, so x and y now differ and getScale() has no single value to
             // return.
             n->setScaleX(2);
             n->getScale();
         }},
        {"scene: a grid vertex out of range",
         [](Renderer&) { GridBase(GridSize{2, 2}, Size(10, 10), false).vertex(9, 0); }},
        {"scene: the action manager given no action",
         [](Renderer&) { ActionManager::shared().addAction(nullptr, Node::create(), false); }},
        {"actions: a NaN duration", [](Renderer&) { ActionInterval::create(std::nanf("")); }},
        {"actions: a sequence of nothing", [](Renderer&) { Sequence::create({nullptr}); }},
        {"actions: a split into 0 rows", [](Renderer&) { effects::splitRows(1, 0); }},
        {"base: a NaN surface size", [](Renderer&) { GLView::shared().setFrameSize(std::nanf(""), 320); }},
        {"base: a timer without a selector",
         [](Renderer&) { Scheduler::shared().schedule(Node::create(), nullptr, 1, 0, 0, false); }},
        {"base: settings flushed before they are opened", [](Renderer&) { Settings().flush(); }},
        {"render: a target popped that was never pushed", [](Renderer& r) { r.popTarget(); }},
        {"director: a transition to no scene",
         [](Renderer&) { createTransition(TransitionKind::CrossFade, 1, nullptr); }},
        {"director: no scene to run", [](Renderer&) { Director::shared().runWithScene(nullptr); }},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the message
    // names the case.
    for (const Case& c : cases) EXPECT_TRUE(logsOnlyAt(c, LogPriority::Error));
}

TEST_F(LogRuleTest, AFailedWriteIsAnErrorNamingTheFile) {
    const std::string nowhere = "/dev/null/no-dir/picture.png";  // under a file: no write can succeed
    Image image;
    image.width = image.height = 2;
    // 2 x 2 pixels of 4 bytes each make 16, so the picture itself is valid and the path is the
    // sole reason to fail.
    image.rgba.assign(16, 255);
    const Case cases[] = {
        {"the null renderer's picture", [&](Renderer& r) { EXPECT_FALSE(r.savePng(image, nowhere)); }},
        {"the SDL renderer's picture",
         [&](Renderer&) {
             auto sdl = SdlRenderer::createOffscreen(4, 4);
             // Inside a lambda this leaves the lambda, not the test. The check that something was
             // logged then still judges the case.
             ASSERT_NE(sdl, nullptr);
             Log::takeCaptured();  // the renderer's own start-up lines are not the case
             EXPECT_FALSE(sdl->savePng(image, nowhere));
         }},
        {"stored settings",
         [&](Renderer&) {
             Settings settings;
             settings.open("/dev/null/no-dir");
             Log::takeCaptured();  // reading found nothing; the write is the case
             // Gives flush() a value to store; the folder cannot exist, so writing it has to fail.
             settings.setInt("score", 3);
             EXPECT_FALSE(settings.flush());
         }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(logsOnlyAt(c, LogPriority::Error));
        // A second run, because logsOnlyAt has already taken the lines of the first. The failure
        // must therefore be logged again each time, not once per file.
        c.run(renderer);
        bool named = false;
        // One line containing the folder is enough. The picture path starts with the same folder,
        // so a single search text serves all three cases.
        for (const LogEntry& e : Log::takeCaptured()) named = named || e.text.find("/dev/null/no-dir") != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": the line names the file";
    }
}

// Nothing in these cases is the program's own mistake: a touch id that was not pressed and a file
// that is absent both come from outside.
TEST_F(LogRuleTest, BadInputFromOutsideIsAWarning) {
    const Case cases[] = {
        {"a touch that ends without starting", [](Renderer&) { TouchDispatcher::shared().touchUp(7, Point(1, 1)); }},
        {"a picture file that is not there",
         [](Renderer&) { TextureCache::shared().addImage("no-such-picture.png"); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(logsOnlyAt(c, LogPriority::Warn));
}

}  // namespace
}  // namespace scenetest
