// What a frame costs on a long level: synthetic tracks of 4,000, 16,000 and 64,000 entries (the
// level rules allow 100,000) played headless through the whole game, from the first frame after
// the spawner laid the track out. Each iteration is one frame of 1/60 s; the track is far from
// its end for every iteration the benchmark takes. A frame that cost the same whatever the track
// holds beyond the knife's reach would show the same time in every row. Play is started with a
// tap first (a held track moves nothing); nothing cuts, and in ten seconds fewer objects pass
// the knife uncut than it takes to lose.
//
//   build/test/bench/long_track_bench
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "track_game.h"

namespace {

void BM_LongTrackFrame(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    bench::TrackGame game(entries + bench::kTrackBoardsAroundEntries);
    engine::Engine& e = game.engine();
    game.Tap();  // play starts: a held track moves nothing
    for (auto _ : state) e.Frame(bench::kTrackDt);
    state.counters["entries"] = entries;
    state.counters["start_ms"] = game.startMs;
}
// 600 frames (10 s of play) each: a physics step falls in five frames out of six.
BENCHMARK(BM_LongTrackFrame)->Arg(4000)->Arg(16000)->Arg(64000)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
