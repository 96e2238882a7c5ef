/*
 * Builds the gameplay scene, its configuration and its level templates in code and loads them into
 * a test's engine, so the real bootstrap runs on them. Assets made here go to one static list that
 * owns them, and callers get plain references. The probe on each level template copies what the
 * bootstrap has published into one static record, which the fixture's constructor clears. A test
 * fills a config first and then calls LoadGameplay, because the bootstrap runs inside that load.
 */
#include "core_test_support.h"

#include <deque>

#include "engine/audio/audio_source.h"
#include "engine/platform/prefs.h"
#include "game/audio/audio_player.h"
#include "game/core/_game_manager.h"
#include "game/core/level.h"
#include "game/core/register_game_types.h"

namespace gametest {

void KeepAsset(std::unique_ptr<engine::Asset> a) {
    // The list only grows and owns its assets until static destruction. Moving the pointer in
    // leaves the asset where it is, so the reference Keep took before stays valid.
    static std::deque<std::unique_ptr<engine::Asset>> kept;
    kept.push_back(std::move(a));
}

engine::Object* AddChild(engine::Object& parent, const std::string& name) {
    return parent.AdoptChild(std::make_unique<engine::Object>(name));
}


GameConfig& NewConfig() { return Keep(std::make_unique<GameConfig>()); }

const engine::Template& NewLevelTemplate(const std::string& name) {
    auto t = std::make_unique<engine::Template>();
    t->path = "levels/" + name + ".json";
    t->name = name;
    t->root = std::make_unique<engine::Object>(name);
    // Added before Level so that the probe is the root's first component.
    t->root->AddComponent<CreationProbe>();
    t->root->AddComponent<Level>();
    return Keep(std::move(t));
}

const LevelContainer& NewContainer(int count) {
    auto c = std::make_unique<LevelContainer>();
    for (int i = 0; i < count; ++i) c->levels.emplace_back(&NewLevelTemplate("Level_" + std::to_string(i)));
    return Keep(std::move(c));
}

void BuildGameplayScene(engine::Object& root, const GameConfig* config, const SceneOptions& options) {
    engine::Object* boot = AddChild(root, "_GameManager");
    engine::Object* audio = AddChild(*boot, "AudioPlayer");
    if (options.withAudioPlayer) {
        audio->AddComponent<engine::AudioSource>();
        audio->AddComponent<AudioPlayer>();
    }
    engine::Object* testLevel = AddChild(root, "TestLevel");
    AddChild(*testLevel, "Level_Test")->AddComponent<Level>();

    // The bootstrap comes last because it links to TestLevel, which must exist by now.
    auto* gm = boot->AddComponent<_GameManager>();
    gm->gameConfig = config;
    gm->SpawnLevel = options.spawnLevel;
    if (options.withTestLevel) gm->testLevel = testLevel;
}

CreationProbe::Seen& CreationProbe::seen() {
    static Seen s;
    return s;
}

void CreationProbe::OnCreate() {
    Seen& s = seen();
    s.created = true;
    s.stageManager = _GameManager::stageManager();
    s.stageProgressManager = _GameManager::stageProgressManager();
    s.audioPlayer = _GameManager::audioPlayer();
    s.config = _GameManager::GameConfig();
    s.levelOnCreate = _GameManager::level();
}

void CreationProbe::OnStart() {
    seen().started = true;
    seen().levelOnStart = _GameManager::level();
}

GameTest::GameTest() {
    RegisterGameTypes();
    engine::TypeRegistry::Global().Component<CreationProbe>("GameTest.CreationProbe");
    // Preferences and statics outlive an engine, so values left by an earlier test are cleared
    // before a scene loads.
    engine::Prefs::DeleteAll();
    _GameManager::currentLevel = 0;
    _GameManager::loopLevels = 0;
    CreationProbe::seen() = {};
    engine.SetSceneSource(&scenes);
    engine.SetBuildList({{"Gameplay", "scenes/gameplay.json"}});
}

GameTest::~GameTest() { engine::Prefs::DeleteAll(); }

void GameTest::LoadGameplay(const GameConfig* config, const SceneOptions& options) {
    BuildGameplayScene(scenes.Add("scenes/gameplay.json"), config, options);
    std::string error;
    // ASSERT_TRUE returns from this function only; the calling test body goes on after a failed
    // load.
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
}

bool GameTest::Logged(const engine::LogCapture& log, engine::LogLevel level, const std::string& part) {
    for (const engine::LogLine& line : log.Lines())
        if (line.level == level && line.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace gametest
