// Scene loads: when they happen, what survives them, and the asynchronous operation.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/core/log.h"

using engine::Handle;
using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

// Writes the unload into the same journal as the component steps, so one comparison can check the
// order between them.
class NoteUnload : public engine::EngineService {
public:
    void OnSceneUnloaded() override { Note("unloaded"); }
};

// Looks for the text anywhere in a line, but accepts only lines at error level, so the same words
// in a warning do not count.
bool LoggedError(const engine::LogCapture& log, const std::string& text) {
    for (const auto& l : log.Lines())
        if (l.level == engine::LogLevel::Error && l.text.find(text) != std::string::npos) return true;
    return false;
}

class SceneLoadTest : public EngineTest {
protected:
    // Builds two scenes for the fake source to serve. They act as prototypes: a load puts copies
    // into the engine, and the tests compare journal lines against the labels set here.
    SceneLoadTest() {
        Object& menu = scenes.Add("scenes/menu.json");
        AddChild(menu, "Title")->AddComponent<Recorder>()->label = "title";
        AddChild(*AddChild(menu, "Buttons"), "Play")->AddComponent<Recorder>()->label = "play";

        Object& game = scenes.Add("scenes/game.json");
        Object* board = AddChild(game, "Board");
        board->AddComponent<Recorder>()->label = "board";
        Object* hud = AddChild(game, "Hud");
        hud->AddComponent<Recorder>()->label = "hud";
        auto* link = board->AddComponent<Linker>();
        link->text = "link";
        // A reference from one root object to another. Each load has to point it at the Hud of the
        // same copy, not at this one.
        link->target = hud;

        engine.SetSceneSource(&scenes);
        // The third entry is a valid index whose file the source does not have. It is accepted
        // when requested and fails later, unlike index 3, which is refused at once.
        engine.SetBuildList({{"Menu", "scenes/menu.json"}, {"Game", "scenes/game.json"}, {"Broken", "scenes/missing.json"}});
        engine.AddService(&unload);
    }
    // The service is a member of this class, so it is destroyed before the engine in the base
    // class. It has to be unregistered while it still exists.
    ~SceneLoadTest() override { engine.RemoveService(&unload); }

    FakeScenes scenes;
    NoteUnload unload;
};

TEST_F(SceneLoadTest, LoadByIndexReplacesTheSceneAtTheEndOfTheFrame) {
    Object* old = engine.CreateObject("Old");
    old->AddComponent<Recorder>("old");
    const Handle<Object> hOld(old);
    engine.Frame(1.0f / 60);
    TakeJournal();

    ASSERT_TRUE(engine.LoadScene(1));
    // The request has only been queued: the active scene and its objects stay as they are until
    // the frame runs.
    EXPECT_EQ(engine.activeScene().name(), "Untitled");
    EXPECT_TRUE(hOld);
    engine.Frame(1.0f / 60);
    // The old object still gets its update in this frame and is fully destroyed before the unload
    // is announced. The link sees a live target although "hud.Create" comes later, so the objects
    // of a scene must all exist before the first Create step. Start and Update wait for the next
    // frame.
    EXPECT_EQ(TakeJournal(), (Lines{"old.Update", "old.Disable", "old.Destroy", "unloaded", "board.Create",
                                    "board.Enable", "link.Create target=live", "hud.Create", "hud.Enable"}));
    EXPECT_FALSE(hOld);
    EXPECT_EQ(engine.activeScene().name(), "Game");
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    ASSERT_NE(engine.Find("/Board"), nullptr);
    EXPECT_EQ(engine.Find("/Board")->GetComponent<Linker>()->target.get(), engine.Find("/Hud"));

    engine.Frame(1.0f / 60);
    // Both Start steps come before either Update, so an Update can rely on the other object having
    // started.
    EXPECT_EQ(TakeJournal(), (Lines{"board.Start", "hud.Start", "board.Update", "hud.Update"}));
}

TEST_F(SceneLoadTest, LoadByNameCreatesDepthFirstInFileOrder) {
    ASSERT_TRUE(engine.LoadScene("Menu"));
    engine.Frame(1.0f / 60);
    // Buttons has no recorder, so it leaves no line of its own; its child Play follows Title.
    EXPECT_EQ(TakeJournal(), (Lines{"unloaded", "title.Create", "title.Enable", "play.Create", "play.Enable"}));
    EXPECT_EQ(engine.activeScene().name(), "Menu");
    EXPECT_EQ(engine.activeScene().buildIndex(), 0);
    EXPECT_NE(engine.Find("/Buttons/Play"), nullptr);
}

TEST_F(SceneLoadTest, UnknownScenesAreRefusedWithAnError) {
    struct Case {
        const char* name;
        std::function<bool(engine::Engine&)> load;
        const char* logged;
    };
    // The build list has three entries, so 3 is the first index past the end.
    const Case cases[] = {
        {"unknown name", [](engine::Engine& e) { return e.LoadScene("Nowhere"); }, "Nowhere"},
        {"index past the end", [](engine::Engine& e) { return e.LoadScene(3); }, "3"},
        {"negative index", [](engine::Engine& e) { return e.LoadScene(-1); }, "-1"},
        {"async unknown name",
         [](engine::Engine& e) { return e.LoadSceneAsync("Nowhere") != nullptr; }, "Nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_FALSE(c.load(engine));
        EXPECT_TRUE(LoggedError(log, c.logged));
        // Runs a frame to prove that the refused request left nothing queued; the load count shows
        // that the source was not even asked.
        engine.Frame(1.0f / 60);
        EXPECT_EQ(engine.activeScene().name(), "Untitled");
        EXPECT_EQ(scenes.loads, 0);
    }
}

TEST_F(SceneLoadTest, DontDestroyOnLoadObjectsSurviveAndTheRestIsDestroyed) {
    Object* keeper = engine.CreateObject("Keeper");
    keeper->AddComponent<Recorder>("keeper");
    engine.CreateObject("KeeperChild", &keeper->transform())->AddComponent<Recorder>("keeperChild");
    Object* other = engine.CreateObject("Other");
    other->AddComponent<Recorder>("other");
    // Marking a child keeps its whole root object.
    Object* root2 = engine.CreateObject("Root2");
    Object* marked = engine.CreateObject("Marked", &root2->transform());
    marked->AddComponent<Recorder>("marked");

    engine::DontDestroyOnLoad(keeper);
    engine::DontDestroyOnLoad(marked);
    // Marking moves objects to the persistent scene at once, without waiting for a frame.
    EXPECT_EQ(keeper->scene(), &engine.persistentScene());
    EXPECT_EQ(marked->scene(), &engine.persistentScene());
    const Handle<Object> hKeeper(keeper), hOther(other), hMarked(marked);

    engine.Frame(1.0f / 60);
    TakeJournal();
    // Two loads in a row: the second replaces a scene that was itself loaded, and the survivors
    // must outlast both.
    for (int load : {1, 0}) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(engine.LoadScene(load));
        engine.Frame(1.0f / 60);
        const Lines j = TakeJournal();
        for (const char* label : {"keeper", "keeperChild", "marked"}) {
            EXPECT_EQ(std::count(j.begin(), j.end(), std::string(label) + ".Destroy"), 0) << label;
            // Being kept also means not being switched off and on again around the load.
            EXPECT_EQ(std::count(j.begin(), j.end(), std::string(label) + ".Disable"), 0) << label;
        }
        EXPECT_TRUE(hKeeper);
        EXPECT_TRUE(hMarked);
        EXPECT_EQ(engine.Find("/Keeper/KeeperChild"), keeper->child(0));
    }
    EXPECT_FALSE(hOther);

    // The survivors still run.
    engine.Frame(1.0f / 60);
    const Lines j = TakeJournal();
    // Exactly one update each: an object listed in both its old scene and the persistent one would
    // get two.
    EXPECT_EQ(std::count(j.begin(), j.end(), "keeper.Update"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "keeperChild.Update"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "marked.Update"), 1);
}

TEST_F(SceneLoadTest, OtherObjectsGetTheirDestroyStepAtTheLoad) {
    Object* other = engine.CreateObject("Other");
    other->AddComponent<Recorder>("other");
    engine.CreateObject("Child", &other->transform())->AddComponent<Recorder>("child");
    Object* off = engine.CreateObject("Off");
    off->AddComponent<Recorder>("off");
    // This writes "off.Disable" now, and the journal is emptied on the next line. A second Disable
    // at the load would therefore be counted below.
    off->SetActive(false);
    TakeJournal();
    ASSERT_TRUE(engine.LoadScene(0));
    engine.Frame(1.0f / 60);
    const Lines j = TakeJournal();
    for (const char* step : {"other.Disable", "other.Destroy", "child.Disable", "child.Destroy", "off.Destroy"})
        EXPECT_EQ(std::count(j.begin(), j.end(), step), 1) << step;
    EXPECT_EQ(std::count(j.begin(), j.end(), "off.Disable"), 0) << "it was disabled already";
}

TEST_F(SceneLoadTest, AsyncOperationIsDoneAfterTheLoad) {
    auto op = engine.LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(op->progress, 0.0f);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "Game");
}

TEST_F(SceneLoadTest, WithoutActivationTheOperationHoldsAtNinetyPercent) {
    Object* old = engine.CreateObject("Old");
    old->AddComponent<Recorder>("old");
    auto op = engine.LoadSceneAsync("Game");
    ASSERT_NE(op, nullptr);
    // Has to be set before the next frame, because an operation that is allowed to activate
    // finishes in the first frame after the request.
    op->allowSceneActivation = false;
    // The first frame is kept out of the loop because it also holds the old object's Start; after
    // it, each frame adds one Update line.
    engine.Frame(1.0f / 60);
    TakeJournal();
    for (int i = 0; i < 3; ++i) {
        engine.Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(op->progress, 0.9f);
        EXPECT_FALSE(op->isDone);
        EXPECT_EQ(engine.activeScene().name(), "Untitled");
        EXPECT_EQ(TakeJournal(), (Lines{"old.Update"}));
    }
    op->allowSceneActivation = true;
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "Game");
    // The source was asked once in all, so the frames spent holding did not read the scene again.
    EXPECT_EQ(scenes.loads, 1);
}

TEST_F(SceneLoadTest, MissingSceneFileFailsAndKeepsTheCurrentScene) {
    Object* old = engine.CreateObject("Old");
    const Handle<Object> hOld(old);
    // Index 2 is in the build list, so the request succeeds and the missing file comes to light
    // during the frame.
    auto op = engine.LoadSceneAsync(2);
    ASSERT_NE(op, nullptr);
    engine::LogCapture log;
    engine.Frame(1.0f / 60);
    // A failed operation also counts as done, so code that waits for isDone does not wait forever.
    // It has to read failed to tell the two results apart.
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(LoggedError(log, "scenes/missing.json: no such file"));
    EXPECT_EQ(engine.lastSceneError(), "scenes/missing.json: no such file");
    // The old scene must not be torn down before the new one is known to be loadable.
    EXPECT_TRUE(hOld);
    EXPECT_EQ(engine.activeScene().name(), "Untitled");
}

TEST_F(SceneLoadTest, ALaterRequestInTheSameFrameWins) {
    auto first = engine.LoadSceneAsync(0);
    auto second = engine.LoadSceneAsync(1);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.activeScene().name(), "Game");
    // One load for two requests: the replaced request's scene is not read at all, rather than
    // loaded and then thrown away.
    EXPECT_EQ(scenes.loads, 1);
    EXPECT_TRUE(second->isDone);
    EXPECT_EQ(engine.Find("/Title"), nullptr);
}

TEST_F(SceneLoadTest, ReloadingMakesFreshCopiesOfAnUnchangedPrototype) {
    ASSERT_TRUE(engine.LoadScene(1));
    engine.Frame(1.0f / 60);
    // A handle, because the reload destroys this object and a plain pointer could not be tested
    // afterwards.
    const Handle<Object> firstBoard(engine.Find("/Board"));
    ASSERT_TRUE(firstBoard);
    ASSERT_TRUE(engine.LoadScene(1));
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(firstBoard);
    Object* board = engine.Find("/Board");
    ASSERT_NE(board, nullptr);
    // If the first load had redirected the link in the prototype itself, this target would lead to
    // the Hud that the reload destroyed.
    EXPECT_EQ(board->GetComponent<Linker>()->target.get(), engine.Find("/Hud"));
    EXPECT_EQ(engine.activeScene().roots().size(), 2u);
}

TEST_F(SceneLoadTest, LoadSceneNowReplacesAtOnce) {
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
    EXPECT_EQ(engine.activeScene().name(), "Menu");
    // The same order as a queued load, but without running a frame.
    EXPECT_EQ(TakeJournal(), (Lines{"unloaded", "title.Create", "title.Enable", "play.Create", "play.Enable"}));

    EXPECT_FALSE(engine.LoadSceneNow(2, error));
    EXPECT_EQ(error, "scenes/missing.json: no such file");
    // Index 2 fails on reading the file and 9 is outside the build list. Both leave the Menu scene
    // active.
    EXPECT_FALSE(engine.LoadSceneNow(9, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(engine.activeScene().name(), "Menu");
}

}  // namespace
}  // namespace coretest
