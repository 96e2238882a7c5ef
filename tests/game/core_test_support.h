#pragma once
// A gameplay scene built by code, the data it needs and a fixture that owns an engine. The
// core and stage tests start levels through the real bootstrap with it.
#include "support/code_scenes.h"
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_config.h"
#include "game/core/level_container.h"

namespace gametest {

// Keeps a data asset made by code alive for the whole test program: the bootstrap's statics
// may still point at it after a test's engine is gone.
void KeepAsset(std::unique_ptr<engine::Asset> a);
template <class T>
T& Keep(std::unique_ptr<T> a) {
    T& ref = *a;
    KeepAsset(std::move(a));
    return ref;
}
// A new child of a prototype object.
engine::Object* AddChild(engine::Object& parent, const std::string& name);

using CodeScenes = testsupport::CodeScenes;

// The bootstrap publishes its configuration in a static field that outlives every test, so
// the data the tests make is kept until the test program ends.
GameConfig& NewConfig();
// A level template named `name` whose root carries a Level and a CreationProbe.
const engine::Template& NewLevelTemplate(const std::string& name);
// A container of `count` templates named "Level_0", "Level_1", ...
const LevelContainer& NewContainer(int count);

// What the scene's data may get wrong, for the tests of bad data.
struct SceneOptions {
    bool spawnLevel = true;
    bool withTestLevel = true;
    bool withAudioPlayer = true;
};

// Builds the gameplay scene into a prototype root:
//   /_GameManager            _GameManager {gameConfig, SpawnLevel, testLevel: /TestLevel}
//       AudioPlayer          AudioSource, AudioPlayer
//   /TestLevel
//       Level_Test           Level
void BuildGameplayScene(engine::Object& root, const GameConfig* config, const SceneOptions& options = {});

// Seen by the first component of a level copy on its creation and start: what the bootstrap
// had published by then.
class CreationProbe final : public engine::Component {
public:
    struct Seen {
        bool created = false, started = false;
        const void* stageManager = nullptr;
        const void* stageProgressManager = nullptr;
        const void* audioPlayer = nullptr;
        const void* config = nullptr;
        const void* levelOnCreate = nullptr;
        const void* levelOnStart = nullptr;
    };
    static Seen& seen();

protected:
    void OnCreate() override;
    void OnStart() override;
};

// One engine per test with the gameplay scene in its build list, an empty store and the
// level counters at their process-start values.
class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    // Loads the gameplay scene now; the bootstrap runs inside.
    void LoadGameplay(const GameConfig* config, const SceneOptions& options = {});
    // Runs `n` frames of `dt` seconds.
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // True when some line of `level` contains `part`.
    static bool Logged(const engine::LogCapture& log, engine::LogLevel level, const std::string& part);

    engine::Engine engine;
    CodeScenes scenes;
};

}  // namespace gametest
