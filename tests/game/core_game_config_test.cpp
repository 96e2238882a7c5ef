// What a newly created configuration and level hold, and how the editor shows the
// configuration: field order, headings, create menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/core/bg_gradient_colors.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/core/level_container.h"
#include "game/core/object_colors.h"
#include "game/core/object_colors_container.h"
#include "game/core/object_prefabs.h"
#include "game/core/register_game_types.h"

TEST(GameConfig, ANewAssetHoldsTheDefaults) {
    const GameConfig c;
    EXPECT_FLOAT_EQ(c.speed, 0.6f);
    EXPECT_FLOAT_EQ(c.delayBeforeResultWin, 1.0f);
    EXPECT_FLOAT_EQ(c.delayBeforeResultLose, 1.0f);
    EXPECT_EQ(c.HP, 2);
    EXPECT_EQ(c.maxObjectsToNotCut, 5);
    EXPECT_FALSE(c.holdTrackUntilFirstPress) << "a configuration without the field lets the track run under the menu";
    EXPECT_FLOAT_EQ(c.flashToolDuration, 0.15f);
    EXPECT_FLOAT_EQ(c.flashToolScaleMult, 1.15f);
    EXPECT_FLOAT_EQ(c.flashLineDuration, 0.15f);
    EXPECT_FLOAT_EQ(c.flashLineScaleMult, 1.15f);
    EXPECT_FLOAT_EQ(c.emojiScalingSpeed, 0.4f);
    EXPECT_FLOAT_EQ(c.emojiScalingDownSpeed, 0.05f);
    EXPECT_FLOAT_EQ(c.emojiDelayBeforeDisappearing, 1.0f);
    EXPECT_FLOAT_EQ(c.emojiDisappearingSpeed, 0.1f);
    EXPECT_FLOAT_EQ(c.scoreCounterSpeed, 100.0f);
    EXPECT_FLOAT_EQ(c.progressBarCounterSpeed, 100.0f);
    EXPECT_FLOAT_EQ(c.progressBarDecreasingSpeed, 5.0f);
    EXPECT_EQ(c.scorePerfect, 100);
    EXPECT_EQ(c.scoreGood, 50);
    EXPECT_EQ(c.scoreForX, (std::vector<int>{100, 300, 500, 800}));
    EXPECT_FALSE(c.objectPrefabsAsset);
    EXPECT_FALSE(c.objectColorAsset);
    EXPECT_FALSE(c.levelContainerAsset);
}

TEST(GameConfig, TheEditorShowsTheFieldsInOrderUnderTheirHeadings) {
    RegisterGameTypes();
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("GameConfig");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, engine::TypeInfo::Kind::Asset);
    std::vector<std::string> names, headed;
    for (const engine::FieldInfo& f : type->fields) {
        names.push_back(f.name);
        if (!f.header.empty()) headed.push_back(f.header + " " + f.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "speed", "delayBeforeResultWin", "delayBeforeResultLose", "HP", "maxObjectsToNotCut",
                         "holdTrackUntilFirstPress", "flashToolDuration", "flashToolScaleMult", "flashLineDuration", "flashLineScaleMult",
                         "emojiScalingSpeed", "emojiScalingDownSpeed", "emojiDelayBeforeDisappearing",
                         "emojiDisappearingSpeed", "scoreCounterSpeed", "progressBarCounterSpeed",
                         "progressBarDecreasingSpeed", "scorePerfect", "scoreGood", "scoreForX", "objectPrefabsAsset",
                         "objectColorAsset", "levelContainerAsset"}));
    EXPECT_EQ(headed, (std::vector<std::string>{"Main properties: speed", "Flash&Scale: flashToolDuration",
                                                "Emoji: emojiScalingSpeed", "Score: scoreCounterSpeed",
                                                "Project properties: objectPrefabsAsset"}));
}

TEST(GameConfig, EveryDataAssetIsOfferedInTheCreateMenu) {
    RegisterGameTypes();
    struct Entry {
        const char* type;
        const char* menu;
        const char* fileName;
    };
    for (const Entry& e : {Entry{"BGGradientColors", "Data/BGGradientColors", "_BGGradientColors"},
                           Entry{"GameConfig", "Data/GameConfig", "_GameConfig"},
                           Entry{"LevelContainer", "Data/LevelContainer", "_Levels"},
                           Entry{"ObjectColors", "Data/ObjectColors", "_ObjectColors"},
                           Entry{"ObjectColorsContainer", "Data/ObjectColorsContainer", "_ObjectColorsContainer"},
                           Entry{"ObjectPrefabs", "Data/ObjectPrefabs", "_ObjectPrefabs"},
                           Entry{"LevelsData", "Levels/LevelsData", ""},
                           Entry{"LevelsSetting", "Levels/LevelsSetting", "LevelsSettingData"}}) {
        SCOPED_TRACE(e.type);
        const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(e.type);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->kind, engine::TypeInfo::Kind::Asset);
        EXPECT_EQ(type->menuPath, e.menu);
        EXPECT_EQ(type->defaultFileName, e.fileName);
    }
}

TEST(GameConfig, TheColourContainerShowsItsTablesUnderTheirHeading) {
    RegisterGameTypes();
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("ObjectColorsContainer");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->fields.size(), 3u);
    EXPECT_EQ(type->fields[0].name, "BGGradientColors");
    EXPECT_EQ(type->fields[0].header, "");
    EXPECT_EQ(type->fields[1].name, "objectColorsAsset");
    EXPECT_EQ(type->fields[1].header, "Object Colors Assets:");
    EXPECT_EQ(type->fields[2].name, "colorBlindPalette");
    EXPECT_EQ(type->fields[2].header, "");
}

TEST(Level, ANewLevelHoldsTheDefaults) {
    const Level level;
    EXPECT_TRUE(level.spawnTool);
    EXPECT_EQ(level.gradientNumber, 0);
    EXPECT_EQ(level.firstPlateToSpawn, 6);
    EXPECT_FALSE(level.toolPrefab);
    EXPECT_TRUE(level.objects.empty());
}
