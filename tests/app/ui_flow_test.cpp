// What a player sees of a level through the executable and the shipped interface: the emoji
// of every cut result, the HUD's score, the win and lose panels, their buttons clicked through
// the event system, and the bot playing level after level.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "run_cutboard.h"
#include "test_level.h"

using testing_app::CopyShippedData;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The object at `path` inside a dumped object tree, or null.
const json* FindIn(const json& o, const std::string& path) {
    if (o.is_object() && o.value("path", "") == path) return &o;
    if (o.is_object() && o.contains("children"))
        for (const json& c : o["children"])
            if (const json* f = FindIn(c, path)) return f;
    return nullptr;
}

const json& Component(const json& o, const std::string& type) {
    for (const json& c : o["components"])
        if (c["type"] == type) return c;
    static const json none;
    return none;
}

class UiFlow : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = CopyShippedData(dir_);
        WriteFile(data_ / "levels/level_01.json", testing_app::kLevel);
    }

    // Runs the script after the press that starts play; returns the dumps in order.
    std::vector<json> Play(const std::string& script, double seconds, std::vector<std::string> extra = {}) {
        WriteFile(dir_.path() / "script.txt", testing_app::kStartPlay + script);
        std::vector<std::string> args{"--headless", "--data", data_.string(), "--save-dir", save_.str(), "--seconds",
                                      std::to_string(seconds), "--script", (dir_.path() / "script.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        out_ = RunCutboard(args);
        EXPECT_EQ(out_.exitCode, 0) << out_.err;
        std::vector<json> dumps;
        for (const std::string& line : out_.LinesStartingWith("DUMP ")) dumps.push_back(json::parse(line.substr(5)));
        return dumps;
    }
    std::vector<json> Results() const {
        std::vector<json> r;
        for (const std::string& line : out_.LinesStartingWith("RESULT ")) r.push_back(json::parse(line.substr(7)));
        return r;
    }
    std::string Pref(const std::string& key) {
        auto r = RunCutboard({"prefs", "--save-dir", save_.str(), "get", key});
        std::string s = r.out;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }

    TempDir dir_;
    TempDir save_;
    fs::path data_;
    testing_app::RunOutput out_;
};

bool Shown(const json& picture) {
    const json& rt = Component(picture, "RectTransform");
    return rt["screenRect"][2].get<double>() > 1.0 && rt["screenRect"][3].get<double>() > 1.0;
}

std::string SpriteOf(const json& picture) { return Component(picture, "Image")["sprite"].get<std::string>(); }

}  // namespace

TEST_F(UiFlow, EveryCutResultShowsItsEmojiWhichGoesAwayAgain) {
    // A miss, then a good, a perfect, a reverse-good and a bad cut (the green apple at 18.3 s
    // with the knife red), each dumped 0.3 s after the tap and again 1.5 s later.
    struct Case {
        double tap;
        const char* result;
        const char* set;
    };
    const std::vector<Case> cases = {{1.0, "Miss", "miss"},
                                     {7.5, "Good", "good"},
                                     {13.1, "Perfect", "perfect"},
                                     {18.3, "Bad", "bad"},
                                     {23.95, "ReverseGood", "good"}};
    std::string script;
    for (const Case& c : cases)
        script += std::to_string(c.tap) + " tap\n" + std::to_string(c.tap + 0.3) + " dump /GameCanvas/Emoji/Picture\n" +
                  std::to_string(c.tap + 1.8) + " dump /GameCanvas/Emoji/Picture\n";
    const auto dumps = Play(script, 26.0);
    ASSERT_EQ(dumps.size(), 2 * cases.size());
    const auto results = Results();
    ASSERT_EQ(results.size(), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_GE(results[0]["cuts"][c.result].get<int>(), 1) << c.result;
        const json& during = dumps[2 * i];
        EXPECT_TRUE(Shown(during)) << c.result << ": " << during.dump();
        EXPECT_EQ(SpriteOf(during).rfind(std::string("ui/sprites/emoji_") + c.set + "_", 0), 0u)
            << c.result << " showed " << SpriteOf(during);
        EXPECT_FALSE(Shown(dumps[2 * i + 1])) << c.result << " is still shown after 1.8 s";
    }
}

TEST_F(UiFlow, AWinShowsTheScoreAndItsButtonStartsTheNextLevel) {
    // The bot plays; the finish reaches the knife at about 49.4 s, the level ends a second
    // later; the button is clicked before the bot would.
    const auto dumps = Play("50.7 dump /GameCanvas\n50.8 click /GameCanvas/WinPanel/Panel/NextButton\n"
                            "51.3 dump /GameCanvas/LevelBadge/LevelNumber\n",
                            51.4, {"--autoplay"});
    ASSERT_EQ(dumps.size(), 2u);
    const auto results = Results();
    ASSERT_GE(results.size(), 1u);
    ASSERT_TRUE(results[0]["won"].get<bool>());
    const int score = results[0]["score"].get<int>();
    EXPECT_GT(score, 0);
    EXPECT_EQ(score % 50, 0);

    const json& canvas = dumps[0];
    auto active = [&](const std::string& path) {
        const json* o = FindIn(canvas, path);
        return o && (*o)["active"].get<bool>();
    };
    EXPECT_TRUE(active("/GameCanvas/WinPanel/Panel"));
    EXPECT_FALSE(active("/GameCanvas/LosePanel/Panel"));
    EXPECT_TRUE(active("/GameCanvas/Result/Panel"));
    for (const char* gone : {"/GameCanvas/HUD", "/GameCanvas/Emoji", "/GameCanvas/Tutorial", "/GameCanvas/InPlay"})
        EXPECT_FALSE(active(gone)) << gone;
    const json* line = FindIn(canvas, "/GameCanvas/Result/Panel/Line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Component(*line, "Text")["text"], "SCORE: " + std::to_string(score));

    EXPECT_EQ(Component(dumps[1], "Text")["text"], "2") << "the next scene shows the next level";
    EXPECT_EQ(Pref("CurrentLevel"), "1");
}

TEST_F(UiFlow, ALossShowsTheLosePanelAndItsButtonReplaysTheLevel) {
    const auto dumps = Play("18.3 tap\n33.9 tap\n35.2 dump /GameCanvas\n35.5 click /GameCanvas/LosePanel/Panel/RetryButton\n"
                            "35.9 dump /GameCanvas/LevelBadge/LevelNumber\n36.0 dump /GameCanvas/LosePanel/Panel\n",
                            36.1);
    ASSERT_EQ(dumps.size(), 3u);
    const auto results = Results();
    ASSERT_EQ(results.size(), 2u) << "the lost level, then the replay still in play";
    EXPECT_TRUE(results[0]["failed"].get<bool>());
    EXPECT_FALSE(results[1]["ended"].get<bool>());
    EXPECT_EQ(results[1]["level"], 1);
    const json* lose = FindIn(dumps[0], "/GameCanvas/LosePanel/Panel");
    const json* win = FindIn(dumps[0], "/GameCanvas/WinPanel/Panel");
    ASSERT_TRUE(lose && win);
    EXPECT_TRUE((*lose)["active"].get<bool>());
    EXPECT_FALSE((*win)["active"].get<bool>());
    EXPECT_EQ(Component(dumps[1], "Text")["text"], "1") << "the same level again";
    EXPECT_FALSE(dumps[2]["active"].get<bool>()) << "in a fresh scene";
    EXPECT_EQ(Pref("CurrentLevel"), "0");
}

// The bot wins the last two shipped levels and the first one again, going on through the win
// panel's button each time; the container has looped once.
TEST(ShippedLevelsInARow, TheBotPlaysTheLastLevelsAndLoopsThroughThePanels) {
    TempDir save;
    const int count = static_cast<int>(
        json::parse(testing_app::ReadFile(std::filesystem::path(CUTBOARD_SOURCE_DATA_DIR) / "config/_Levels.json"))["levels"].size());
    RunCutboard({"prefs", "--save-dir", save.str(), "set", "CurrentLevel", std::to_string(count - 2)});
    const auto out = RunCutboard({"--headless", "--save-dir", save.str(), "--autoplay", "--levels", "3"});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    const auto lines = out.LinesStartingWith("RESULT ");
    ASSERT_EQ(lines.size(), 3u) << out.out.substr(0, 2000);
    for (size_t i = 0; i < lines.size(); ++i) {
        const json r = json::parse(lines[i].substr(7));
        EXPECT_TRUE(r["won"].get<bool>()) << i << ": " << r.dump();
        EXPECT_EQ(r["level"], count - 1 + static_cast<int>(i));
        EXPECT_GT(r["score"].get<int>(), 0) << i;
    }
    auto pref = [&](const std::string& key) {
        std::string s = RunCutboard({"prefs", "--save-dir", save.str(), "get", key}).out;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    };
    EXPECT_EQ(pref("CurrentLoopLevel"), "1");
    // The bot clicks the third panel too: the level after the first one again has started.
    EXPECT_EQ(pref("CurrentLevel"), std::to_string(count + 1)) << "the second level again, counted on";
}
