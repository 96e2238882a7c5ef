#pragma once
// A headless game on the first level, its track replaced by a synthetic one of `boards` boards
// before the spawner lays it out (on the first frame): five empty boards, then an object with
// its three zones on every other board, the finish line and two boards after it. The track
// benchmarks share it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "bench_save_dir.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/core/_game_manager.h"
#include "game/core/level.h"

namespace bench {

inline constexpr float kTrackDt = 1.0f / 60.0f;
inline constexpr int kTrackLeadingBoards = 5;
inline constexpr int kTrackBoardsAroundEntries = kTrackLeadingBoards + 3;  // the finish's board, two after it

struct TrackGame {
    SaveDir save;
    std::unique_ptr<app::GameHost> host;
    double startMs = 0;  // construction to the end of the first frame

    explicit TrackGame(int boards) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::Log::SetConsole(false);
        const app::Options o = save.HeadlessOptions();
        _GameManager::currentLevel = 0;
        _GameManager::loopLevels = 0;
        host = std::make_unique<app::GameHost>(o);
        if (host->Start("track_bench") != app::kExitOk) std::abort();
        Level* level = _GameManager::level();
        if (!level) std::abort();
        const int entries = std::max(0, boards - kTrackBoardsAroundEntries);
        level->firstPlateToSpawn = kTrackLeadingBoards;
        level->objects.clear();
        for (int i = 0; i < entries; ++i) level->objects.push_back(i % 2 == 0 ? "Tomato.Red" : "");
        host->engine().Frame(kTrackDt);
        startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    engine::Engine& engine() { return host->engine(); }
    // A tap at the screen's centre, as the bot makes it. The menu holds the track until the
    // first press: until then a frame moves nothing.
    void Tap() {
        engine::InputSystem& input = host->input();
        const engine::Vec2 centre = input.screenSize() * 0.5f;
        input.Push({engine::PointerEvent::Kind::Down, 0, centre, {}});
        input.Push({engine::PointerEvent::Kind::Up, 0, centre, {}});
    }
};

}  // namespace bench
