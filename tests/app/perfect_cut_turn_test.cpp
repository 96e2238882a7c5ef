// The perfect cut's coin flip, seen with the shipped templates and levels: on about every second
// perfect cut the cut model turns 180 degrees about its up axis, and the cut animation, which
// moves the model's halves, does not undo the turn.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::RunLimits;
using testing_app::TempDir;
using testing_app::WriteFile;
using nlohmann::json;

namespace {

bool HasComponent(const json& o, const std::string& type) {
    for (const json& c : o["components"])
        if (c["type"] == type) return true;
    return false;
}

// The local turn about the up axis of every shown cut model ("Cut" under an object with an
// ObjectDefault).
void CollectCutTurns(const json& o, std::vector<double>& out) {
    if (HasComponent(o, "ObjectDefault"))
        for (const json& child : o["children"])
            if (child["name"] == "Cut" && child["active"].get<bool>()) out.push_back(child["localRotation"][1].get<double>());
    for (const json& child : o["children"]) CollectCutTurns(child, out);
}

TEST(PerfectCut, HalfTheCutModelsFaceTheOtherWayWithTheShippedData) {
    TempDir dir;
    std::string script;
    for (int t = 4; t <= 40; t += 2) script += std::to_string(t) + " dump\n";
    WriteFile(dir.path() / "dumps.txt", script);
    int turned = 0, straight = 0, other = 0;
    for (const char* seed : {"1", "2", "3"}) {
        TempDir save;
        const auto r = RunCutboard({"--headless", "--save-dir", save.str(), "--seed", seed, "--seconds", "41", "--autoplay",
                                    "--script", (dir.path() / "dumps.txt").string()},
                                   RunLimits{60});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<double> turns;  // one per shown cut model in each dump
        for (const std::string& line : r.LinesStartingWith("DUMP ")) {
            const json doc = json::parse(line.substr(5));
            for (const json& o : doc["objects"]) CollectCutTurns(o, turns);
        }
        const json result = json::parse(r.LinesStartingWith("RESULT ").at(0).substr(7));
        ASSERT_GT(result["cuts"]["Perfect"].get<int>(), 2) << result.dump();
        for (const double y : turns) {
            if (std::abs(y) < 0.5 || std::abs(y - 360) < 0.5)
                ++straight;
            else if (std::abs(y - 180) < 0.5)
                ++turned;
            else
                ++other;
        }
    }
    EXPECT_GT(turned, 0) << "no cut model turned: the turn is undone or never made";
    EXPECT_GT(straight, 0);
    EXPECT_EQ(other, 0) << "a cut model turned by something other than 0 or 180 degrees";
}

}  // namespace
