// Calls bound in the scene data, through the executable: a call with an authored argument
// plays one animation group of the shipped menu title, and a call whose argument has the
// wrong type stops the load with the file and the place named.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "run_cutboard.h"

using nlohmann::json;
using testing_app::RunCutboard;
using testing_app::TempDir;
namespace fs = std::filesystem;

namespace {

json* Child(json& o, const std::string& name) {
    for (json& c : o["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}
json* Root(json& scene, const std::string& name) {
    for (json& c : scene["objects"])
        if (c["name"] == name) return &c;
    return nullptr;
}
json* Component(json& o, const std::string& type, int nth = 0) {
    for (json& c : o["components"])
        if (c["type"] == type && nth-- == 0) return &c;
    return nullptr;
}

// The shipped data with the menu title under script control, given a second group (scale to
// 2), and the tap surface's press entry calling PlayAnim with `argument`.
fs::path DataWithBoundPlay(const TempDir& dir, const json& argument) {
    const fs::path data = testing_app::CopyShippedData(dir);
    const fs::path scenePath = data / "scenes" / "gameplay.json";
    json scene = json::parse(testing_app::ReadFile(scenePath));
    json* title = Child(*Root(scene, "MenuWindow"), "Title");
    json* anim = Component(*title, "TweenAppendSequence");
    (*anim)["controlableByScript"] = true;
    (*anim)["hasScale"] = true;
    (*anim)["_animationsSequence"].push_back(
        {{"animationsSimultanious", {{{"animType", 0}, {"Ease", 1}, {"changeVector", {2, 2, 2}}, {"duration", 0.3}}}}});
    json* trigger = Component(*Child(*Root(scene, "TapCanvas"), "TapSurface"), "PointerEventTrigger", 1);
    (*trigger)["m_Delegates"][0]["callback"].push_back(
        {{"target", "/MenuWindow/Title"}, {"component", "TweenAppendSequence"}, {"method", "PlayAnim"},
         {"argument", argument}});
    testing_app::WriteFile(scenePath, scene.dump(2));
    return data;
}

// The title's drawn width on screen, as a share of its authored width at the run's canvas scale.
float TitleScale(const std::string& titleDump, const std::string& menuDump) {
    auto width = [](const std::string& line) {
        const json d = json::parse(line.substr(5));
        for (const json& c : d["components"])
            if (c["type"] == "RectTransform") return c["screenRect"][2].get<float>();
        return -1.0f;
    };
    return width(titleDump) / (width(menuDump) * 680.0f / 720.0f);
}

}  // namespace

TEST(DataBoundCall, AnAuthoredArgumentPlaysThatGroupOfTheShippedTitle) {
    TempDir dir, save, scripts;
    const fs::path data = DataWithBoundPlay(dir, 1);
    testing_app::WriteFile(scripts.path() / "s.txt", "0.8 dump /MenuWindow/Title\n0.8 dump /MenuWindow\n1 tap\n"
                                                    "2 dump /MenuWindow/Title\n2 quit\n");
    auto r = RunCutboard({"--headless", "--data", data.string(), "--save-dir", save.str(), "--script",
                          (scripts.path() / "s.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = r.LinesStartingWith("DUMP ");
    ASSERT_EQ(dumps.size(), 3u) << r.out;
    EXPECT_NEAR(TitleScale(dumps[0], dumps[1]), 0.0f, 1e-3) << "under script control, enabling plays nothing";
    EXPECT_NEAR(TitleScale(dumps[2], dumps[1]), 2.0f, 1e-3) << "the press played group 1 only";
}

TEST(DataBoundCall, AnArgumentOfTheWrongTypeStopsTheLoadNamingTheFileAndThePlace) {
    TempDir dir, save;
    const fs::path data = DataWithBoundPlay(dir, "one");
    auto r = RunCutboard({"--headless", "--data", data.string(), "--save-dir", save.str(), "--seconds", "1"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("gameplay.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("callback[1].argument"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("TweenAppendSequence.PlayAnim takes an int, found a string"), std::string::npos) << r.err;
}
