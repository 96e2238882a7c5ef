// The bootstrap of the gameplay scene: level counters, level choice, what it publishes and
// when, the frame policy and the second bootstrap of a process.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/prefs.h"
#include "game/audio/audio_player.h"
#include "game/core/_game_manager.h"
#include "game/core/level.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

using engine::Prefs::GetInt;
using engine::Prefs::HasKey;
using engine::Prefs::SetInt;
using gametest::CreationProbe;
using gametest::GameTest;

namespace {

// The name of the level being played: the template's root name, "Level_3".
std::string PlayedLevel() {
    const Level* level = _GameManager::level();
    return level ? level->object().name : std::string("(none)");
}

}  // namespace

TEST_F(GameTest, FirstRunEverPlaysTheFirstTemplateAndWritesBothCounters) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(3);
    ASSERT_FALSE(HasKey("CurrentLevel"));
    ASSERT_FALSE(HasKey("CurrentLoopLevel"));

    LoadGameplay(&config);

    EXPECT_EQ(_GameManager::currentLevel, 0);
    EXPECT_EQ(_GameManager::loopLevels, 0);
    EXPECT_EQ(PlayedLevel(), "Level_0");
    ASSERT_TRUE(HasKey("CurrentLevel"));
    ASSERT_TRUE(HasKey("CurrentLoopLevel"));
    EXPECT_EQ(GetInt("CurrentLevel", -1), 0);
    EXPECT_EQ(GetInt("CurrentLoopLevel", -1), 0);
    // The copy sits at the scene root; the test level is put away.
    EXPECT_EQ(_GameManager::level()->object().parent(), nullptr);
    EXPECT_FALSE(engine.Find("/TestLevel")->activeSelf());
}

TEST_F(GameTest, PublishesTheStageObjectsUnderMainAndTheAudioPlayerOfTheFirstChild) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    LoadGameplay(&config);

    engine::Object* stageObject = engine.Find("/Main/StageManager");
    engine::Object* progressObject = engine.Find("/Main/StageProgressManager");
    ASSERT_NE(stageObject, nullptr);
    ASSERT_NE(progressObject, nullptr);
    EXPECT_EQ(_GameManager::stageManager(), stageObject->GetComponent<StageManager>());
    EXPECT_EQ(_GameManager::stageProgressManager(), progressObject->GetComponent<StageProgressManager>());
    EXPECT_EQ(_GameManager::GameConfig(), &config);

    engine::Object* audio = engine.Find("/_GameManager/AudioPlayer");
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(_GameManager::audioPlayer(), nullptr);
    EXPECT_EQ(_GameManager::audioPlayer(), audio->GetComponent<AudioPlayer>());
    // The player took the source of its own object on creation.
    EXPECT_EQ(_GameManager::audioPlayer()->audioSource(), audio->GetComponent<engine::AudioSource>());
}

TEST_F(GameTest, TheLevelCopySeesTheStageAndConfigurationOnCreationAndItsLevelOnlyOnStart) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    LoadGameplay(&config);
    Frames(1);

    const CreationProbe::Seen& seen = CreationProbe::seen();
    ASSERT_TRUE(seen.created);
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.stageManager, _GameManager::stageManager());
    EXPECT_EQ(seen.stageProgressManager, _GameManager::stageProgressManager());
    EXPECT_EQ(seen.audioPlayer, _GameManager::audioPlayer());
    EXPECT_EQ(seen.config, &config);
    EXPECT_NE(seen.stageManager, nullptr);
    EXPECT_EQ(seen.levelOnCreate, nullptr);
    EXPECT_EQ(seen.levelOnStart, _GameManager::level());
}

TEST_F(GameTest, SetsTheFramePolicy) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    ASSERT_NE(engine::Application::targetFrameRate(), 300);
    LoadGameplay(&config);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 300);
}

// ---- level choice ----

struct ChoiceCase {
    int currentLevel, loopLevels, templates;
    int playedTemplate, loopLevelsAfter;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << "currentLevel " << c.currentLevel << ", loopLevels " << c.loopLevels << ", " << c.templates << " templates";
}

class LevelChoice : public GameTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LevelChoice, PlaysTheTemplateOfTheStoredCountersAndWritesThemBack) {
    const ChoiceCase c = GetParam();
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(c.templates);
    SetInt("CurrentLevel", c.currentLevel);
    SetInt("CurrentLoopLevel", c.loopLevels);

    LoadGameplay(&config);

    EXPECT_EQ(PlayedLevel(), "Level_" + std::to_string(c.playedTemplate));
    EXPECT_EQ(_GameManager::currentLevel, c.currentLevel);
    EXPECT_EQ(_GameManager::loopLevels, c.loopLevelsAfter);
    EXPECT_EQ(GetInt("CurrentLevel", -1), c.currentLevel);
    EXPECT_EQ(GetInt("CurrentLoopLevel", -1), c.loopLevelsAfter);
}

INSTANTIATE_TEST_SUITE_P(GameManager, LevelChoice,
                         ::testing::Values(
                             // Within the first pass.
                             ChoiceCase{9, 0, 10, 9, 0}, ChoiceCase{3, 0, 10, 3, 0},
                             // Past the end: one more pass, from the first template.
                             ChoiceCase{10, 0, 10, 0, 1}, ChoiceCase{11, 1, 10, 1, 1}, ChoiceCase{20, 1, 10, 0, 2},
                             ChoiceCase{1, 0, 1, 0, 1},
                             // An index far past the end still counts one pass only.
                             ChoiceCase{35, 0, 10, 0, 1},
                             // Counters stored when the container was smaller (negative index):
                             // the passes are counted again from the level number.
                             ChoiceCase{25, 1, 30, 25, 0}, ChoiceCase{45, 3, 20, 5, 2},
                             // A damaged negative level number still picks a template in range.
                             ChoiceCase{-3, 0, 10, 7, -1}));

// ---- later loads ----

TEST_F(GameTest, ASecondBootstrapUsesTheCountersInMemoryAndRemovesItsOwnObject) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(4);
    SetInt("CurrentLevel", 2);
    LoadGameplay(&config);
    ASSERT_EQ(PlayedLevel(), "Level_2");
    engine::Object* first = engine.persistentScene().Find("/_GameManager");
    ASSERT_NE(first, nullptr);
    engine::Handle<engine::Object> firstHandle(first);

    // Written by other means while the process runs: only the next process sees it.
    SetInt("CurrentLevel", 0);
    SetInt("CurrentLoopLevel", 5);
    _GameManager::currentLevel += 1;  // what the win button does before it reloads
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    Frames(1);  // the load happens at the end of this frame

    EXPECT_EQ(PlayedLevel(), "Level_3");
    EXPECT_EQ(_GameManager::currentLevel, 3);
    EXPECT_EQ(_GameManager::loopLevels, 0);
    EXPECT_EQ(GetInt("CurrentLevel", -1), 3);
    EXPECT_EQ(GetInt("CurrentLoopLevel", -1), 0);
    engine::Handle<engine::Object> second(engine.activeScene().Find("/_GameManager"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsDestroyPending());
    // The new level has its own stage objects.
    EXPECT_EQ(_GameManager::stageManager(), engine.Find("/Main/StageManager")->GetComponent<StageManager>());

    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(firstHandle);
    EXPECT_EQ(firstHandle->scene(), &engine.persistentScene());
    EXPECT_EQ(PlayedLevel(), "Level_3");
    // The audio player stays reachable: it is the surviving bootstrap's, not the removed one's.
    ASSERT_NE(_GameManager::audioPlayer(), nullptr);
    EXPECT_EQ(&_GameManager::audioPlayer()->object(), firstHandle->child(0));
}

TEST_F(GameTest, AReloadAfterALossReplaysTheSameTemplate) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(3);
    SetInt("CurrentLevel", 1);
    LoadGameplay(&config);
    ASSERT_EQ(PlayedLevel(), "Level_1");

    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    Frames(2);
    EXPECT_EQ(PlayedLevel(), "Level_1");
    EXPECT_EQ(_GameManager::currentLevel, 1);
}

TEST_F(GameTest, WithoutSpawnLevelPlaysTheTestLevelAndStillWritesTheCounters) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    // Nothing stored: the values in memory are kept. In spawn mode they would start a new pass.
    _GameManager::currentLevel = 4;

    gametest::SceneOptions options;
    options.spawnLevel = false;
    LoadGameplay(&config, options);

    EXPECT_EQ(_GameManager::level(), engine.Find("/TestLevel/Level_Test")->GetComponent<Level>());
    EXPECT_TRUE(engine.Find("/TestLevel")->activeSelf());
    EXPECT_FALSE(CreationProbe::seen().created);  // no template was copied
    EXPECT_EQ(_GameManager::currentLevel, 4);
    EXPECT_EQ(_GameManager::loopLevels, 0);
    EXPECT_EQ(GetInt("CurrentLevel", -1), 4);
    EXPECT_EQ(GetInt("CurrentLoopLevel", -1), 0);
}

// ---- bad scene data: reported, never a crash ----

TEST_F(GameTest, AnEmptyLevelContainerIsReportedAndPlaysNoLevel) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(0);
    engine::LogCapture log;
    LoadGameplay(&config);
    Frames(1);
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "holds no level template"));
    EXPECT_EQ(_GameManager::level(), nullptr);
    EXPECT_NE(_GameManager::stageManager(), nullptr);
    EXPECT_EQ(GetInt("CurrentLevel", -1), 0);
}

TEST_F(GameTest, AMissingConfigurationIsReported) {
    engine::LogCapture log;
    LoadGameplay(nullptr);
    Frames(1);
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "gameConfig is not set"));
    EXPECT_EQ(_GameManager::GameConfig(), nullptr);
    EXPECT_EQ(_GameManager::level(), nullptr);
}

TEST_F(GameTest, AMissingTestLevelIsReportedButATemplateStillPlays) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(2);
    gametest::SceneOptions options;
    options.withTestLevel = false;
    engine::LogCapture log;
    LoadGameplay(&config, options);
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "testLevel is not set"));
    EXPECT_EQ(PlayedLevel(), "Level_0");
}

TEST_F(GameTest, AFirstChildWithoutAudioPlayerIsReported) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    gametest::SceneOptions options;
    options.withAudioPlayer = false;
    engine::LogCapture log;
    LoadGameplay(&config, options);
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "carries no AudioPlayer"));
    EXPECT_EQ(_GameManager::audioPlayer(), nullptr);
}

TEST_F(GameTest, AnAudioPlayerWithoutSourceIsReportedAndPlaysNothing) {
    engine::LogCapture log;
    engine::Object* o = engine.CreateObject("Speaker");
    AudioPlayer* player = o->AddComponent<AudioPlayer>();
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "/Speaker has no AudioSource"));
    EXPECT_EQ(player->audioSource(), nullptr);
    player->Play(nullptr);
    player->Play(nullptr, 0.5f);
}
