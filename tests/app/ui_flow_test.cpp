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

    // Runs the script; returns the dumps in order.
    std::vector<json> Play(const std::string& script, double seconds, std::vector<std::string> extra = {}) {
        WriteFile(dir_.path() / "script.txt", script);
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
