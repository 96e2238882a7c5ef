#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/autoplay.h"
#include "app/host.h"
#include "app/run_report.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"

namespace app {

int RunHeadless(GameHost& host) {
    const Options& o = host.options();
    std::vector<ScriptCommand> script;
    if (!o.scriptFile.empty()) {
        std::string error;
        if (!LoadScript(o.scriptFile, script, error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    engine::Engine& e = host.engine();
    engine::InputSystem& input = host.input();
    ScriptRunner runner(host, std::move(script), false);
    RunReport report;
    std::unique_ptr<Autoplay> bot;
    if (!o.autoplay.empty())
        bot = std::make_unique<Autoplay>(o.autoplay == "sloppy" ? Autoplay::Style::Sloppy : Autoplay::Style::Perfect, o.seed);
    e.onFrameStart = [&] {
        report.Poll();
        if (bot) bot->Poll(e, input);
        runner.Poll(e.time().time);
    };

    const float dt = static_cast<float>(o.dt);
    int64_t frames;
    if (o.frames)
        frames = *o.frames;
    else if (o.seconds)
        frames = static_cast<int64_t>(std::ceil(*o.seconds / o.dt - 1e-9));
    else
        frames = static_cast<int64_t>(std::ceil(60.0 / o.dt));  // a minute unless the script quits earlier

    for (int64_t i = 0; i < frames && !runner.quit() && !e.quitRequested(); ++i) e.Frame(dt);
    e.onFrameStart = nullptr;
    // On a sound device, the sounds of the last frames play out before the run ends.
    host.audio().WaitUntilQuiet(10.0);
    report.Poll();
    const std::string line = "RESULT " + report.Summary(e).dump();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return kExitOk;
}

}  // namespace app
