// The menu and the HUD on screens of every shape: the shipped interface, laid out by the
// executable for a screen of that size, puts none of its elements further over another than
// the portrait layout it is drawn for does. Rectangles are the dump's screen rectangles of the
// elements in view as the level opens.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run_cutboard.h"

using nlohmann::json;
using testing_app::RunCutboard;
using testing_app::TempDir;

namespace {

struct Box {
    double x, y, w, h;
};

// The screen rectangles of the objects at `paths` in a dumped tree that are active in it.
void Collect(const json& o, const std::vector<std::string>& paths, std::map<std::string, Box>& out) {
    if (!o.is_object() || !o.value("active", false)) return;
    const std::string path = o.value("path", "");
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
        for (const json& c : o["components"])
            if (c["type"] == "RectTransform" && c.contains("screenRect")) {
                const json& r = c["screenRect"];
                out[path] = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
            }
    }
    if (o.contains("children"))
        for (const json& ch : o["children"]) Collect(ch, paths, out);
}

// How much of the smaller of the two the other covers, 0..1.
double Covered(const Box& a, const Box& b) {
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    const double smaller = std::min(a.w * a.h, b.w * b.h);
    return w > 0 && h > 0 && smaller > 0 ? w * h / smaller : 0;
}

// The text lines' rectangles are taller than their letters, and the portrait layout the
// interface is drawn for lets some of them touch (the menu's "LEVEL" above its number): the
// measure of an overlap is that layout. Another screen may cover no element more than it does.
TEST(WindowShapes, TheMenuAndTheHudOverlapNoMoreOnLandscapeSquareAndPortraitScreens) {
    // What shows as a level opens: the menu's lines over the HUD, the tutorial's hint and the
    // in-play retry button.
    const std::vector<std::string> paths = {
        "/MenuWindow/Title",         "/MenuWindow/LevelCaption", "/MenuWindow/Level",     "/MenuWindow/TapToPlay",
        "/GameCanvas/HUD/ScoreChip", "/GameCanvas/HUD/Bar",      "/GameCanvas/LevelBadge", "/GameCanvas/Tutorial",
        "/GameCanvas/InPlay",        "/GameCanvas/HUD/Lives"};
    TempDir dir;
    const auto script = dir.path() / "dump.txt";
    testing_app::WriteFile(script, "0.5 dump /MenuWindow\n0.5 dump /GameCanvas\n0.6 quit\n");
    auto layout = [&](int w, int h) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const auto r = RunCutboard({"--headless", "--save-dir", (dir.path() / size).string(), "--width",
                                    std::to_string(w), "--height", std::to_string(h), "--script", script.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, Box> boxes;
        for (const std::string& line : r.LinesStartingWith("DUMP ")) Collect(json::parse(line.substr(5)), paths, boxes);
        EXPECT_EQ(boxes.size(), paths.size()) << size << ": not every element is in view";
        return boxes;
    };
    const std::map<std::string, Box> reference = layout(720, 1280);
    ASSERT_EQ(reference.size(), paths.size());
    const std::pair<int, int> sizes[] = {{700, 400}, {720, 600}, {1280, 720}, {600, 600}, {360, 780}, {1080, 2400}};
    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::map<std::string, Box> boxes = layout(w, h);
        if (boxes.size() != paths.size()) continue;
        for (auto a = boxes.begin(); a != boxes.end(); ++a) {
            const Box& b = a->second;
            EXPECT_TRUE(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= w + 0.5 && b.y + b.h <= h + 0.5)
                << size << ": " << a->first << " leaves the screen";
            for (auto c = std::next(a); c != boxes.end(); ++c)
                EXPECT_LE(Covered(a->second, c->second), Covered(reference.at(a->first), reference.at(c->first)) + 0.01)
                    << size << ": " << a->first << " and " << c->first;
        }
    }
}

}  // namespace
