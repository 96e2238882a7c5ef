// The window system: exclusive and overlay shows, hides and set-ups decided from the recorded
// states, in the order of the manager's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "framework/windows/window_manager.h"

namespace {

using Kobu::WindowsManager::WindowBase;
using Kobu::WindowsManager::WindowManager;
using Kobu::WindowsManager::Windows;
using Kobu::WindowsManager::WindowStates;

// Follows the window manager through one shared list of calls. Recording windows write their label
// and the call here, so a test sees both which windows were reached and in what order. The fixture
// puts windows straight into the manager's list, one frame lets them apply their authored states,
// and Take empties the list so that the next comparison holds only the calls of the step under
// test. The list outlives each test, so the fixture clears it when it is built.
std::vector<std::string> journal;

class Recording final : public WindowBase {
public:
    std::string label;
    void Show() override {
        journal.push_back(label + ".Show");
        // The base still does its work, since the tests also check the canvas.
        WindowBase::Show();
    }
    void Hide() override {
        journal.push_back(label + ".Hide");
        WindowBase::Hide();
    }
    // Only noted and not passed on to the base, so a set-up leaves no other trace.
    void SetUp(bool v) override { journal.push_back(label + ".SetUp " + (v ? "true" : "false")); }
    void UseCanvas(engine::Canvas* c) { windowCanvas = c; }
};

class Windowing : public ::testing::Test {
protected:
    Windowing() {
        journal.clear();
        manager = engine.CreateObject("Windows")->AddComponent<WindowManager>();
    }
    // The order of these calls is the order of the manager's list, which the tests compare
    // against. State and canvas have to be set before the first frame, when the window applies
    // them.
    Recording* Add(const std::string& label, Windows id, WindowStates state) {
        engine::Object* o = engine.CreateObject(label);
        auto* canvas = o->AddComponent<engine::Canvas>();
        auto* w = o->AddComponent<Recording>();
        w->label = label;
        w->window = id;
        w->state = state;
        w->UseCanvas(canvas);
        WindowsOf(*manager).emplace_back(w);
        return w;
    }
    // The manager gives its list out as const; removing that lets the fixture fill the manager's
    // own list, not a copy.
    static std::vector<engine::Handle<WindowBase>>& WindowsOf(WindowManager& m) {
        return const_cast<std::vector<engine::Handle<WindowBase>>&>(m.windows());
    }
    std::vector<std::string> Take() {
        auto out = journal;
        journal.clear();
        return out;
    }

    engine::Engine engine;
    WindowManager* manager = nullptr;
};

TEST_F(Windowing, EachWindowAppliesItsAuthoredStateOnStartWhateverItsCanvasSays) {
    Recording* menu = Add("menu", Windows::Menu, WindowStates::enabled);
    Recording* result = Add("result", Windows::Result, WindowStates::disabled);
    // A frame of no length is enough, since only the start step matters here.
    engine.Frame(0.0f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"menu.Show", "result.Hide"}));
    EXPECT_TRUE(menu->canvas()->enabled());
    EXPECT_FALSE(result->canvas()->enabled());
}

TEST_F(Windowing, ShowingAShownWindowAsAnOverlayDoesNothing) {
    Add("menu", Windows::Menu, WindowStates::enabled);
    engine.Frame(0.0f);
    Take();
    // The window is already recorded as enabled, so not even a repeated Show reaches it.
    manager->Show(Windows::Menu, true);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Windowing, AnExclusiveShowHidesTheOthersInListOrderRecordingStatesFirst) {
    Recording* menu = Add("menu", Windows::Menu, WindowStates::enabled);
    Recording* gameplay = Add("gameplay", Windows::Gameplay, WindowStates::disabled);
    Recording* result = Add("result", Windows::Result, WindowStates::enabled);
    engine.Frame(0.0f);
    Take();
    manager->Show(Windows::Gameplay, false);
    // The list is gone through once and each window gets its call at its place: the show stands
    // between the two hides, not before or after them.
    EXPECT_EQ(Take(), (std::vector<std::string>{"menu.Hide", "gameplay.Show", "result.Hide"}));
    EXPECT_EQ(menu->state, WindowStates::disabled);
    EXPECT_EQ(gameplay->state, WindowStates::enabled);
    EXPECT_EQ(result->state, WindowStates::disabled);
}

TEST_F(Windowing, AnOverlayLeavesTheOthersShown) {
    Recording* gameplay = Add("gameplay", Windows::Gameplay, WindowStates::enabled);
    Add("result", Windows::Result, WindowStates::disabled);
    engine.Frame(0.0f);
    Take();
    manager->Show(Windows::Result, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"result.Show"}));
    EXPECT_EQ(gameplay->state, WindowStates::enabled);
    EXPECT_TRUE(gameplay->canvas()->enabled());
}

TEST_F(Windowing, HideAndSetUpGoByTheRecordedState) {
    Add("gameplay", Windows::Gameplay, WindowStates::enabled);
    Add("result", Windows::Result, WindowStates::disabled);
    Add("result2", Windows::Result, WindowStates::enabled);  // two windows may share an id
    engine.Frame(0.0f);
    Take();
    // Both result windows carry the id, but the first is recorded as disabled, so only the second
    // gets a Hide.
    manager->Hide(Windows::Result);
    EXPECT_EQ(Take(), (std::vector<std::string>{"result2.Hide"}));
    // Without arguments every window is given its recorded state again, even if it is already in
    // it; result2 now counts as disabled because of the Hide above.
    manager->SetUp();
    EXPECT_EQ(Take(), (std::vector<std::string>{"gameplay.Show", "result.Hide", "result2.Hide"}));
    // With an id the call goes to each window that carries it, whatever its state: both are
    // disabled here.
    manager->SetUp(Windows::Result, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"result.SetUp true", "result2.SetUp true"}));
}

TEST_F(Windowing, AnExclusiveShowOfAnIdNoWindowCarriesStillHidesTheShownOnes) {
    Add("menu", Windows::Menu, WindowStates::enabled);
    Add("gameplay", Windows::Gameplay, WindowStates::disabled);
    engine.Frame(0.0f);
    Take();
    // No window matches, yet menu is hidden like any other shown window; gameplay is already
    // disabled and gets no second Hide.
    manager->Show(Windows::Result, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"menu.Hide"}));
}

}  // namespace
