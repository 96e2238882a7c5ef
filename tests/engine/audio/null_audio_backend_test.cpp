// The silent backend's voice timers: a voice plays for its clip's length over its pitch.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/null_audio_backend.h"

namespace {

std::unique_ptr<engine::AudioClip> ClipOf(float seconds, int rate = 1000) {
    return engine::AudioClip::FromSamples("c", std::vector<int16_t>(static_cast<size_t>(seconds * rate), 100), 1, rate);
}

// Advances in steps of `dt` and returns the time at which the voice stopped playing.
double PlayedFor(engine::NullAudioBackend& b, engine::VoiceId v, float dt, double limit = 10) {
    double t = 0;
    while (b.IsPlaying(v) && t < limit) {
        b.Advance(dt);
        t += dt;
    }
    return t;
}

TEST(NullAudioBackend, VoicePlaysForClipLengthOverPitch) {
    struct Case {
        float length, pitch, dt;
        double expected;
    } cases[] = {
        {0.8f, 1.0f, 0.02f, 0.8},  {0.8f, 2.0f, 0.02f, 0.4}, {0.8f, 0.5f, 0.02f, 1.6},
        {0.5f, 1.0f, 1 / 60.0f, 0.5}, {0.25f, 1.5f, 0.01f, 1 / 6.0},
    };
    for (const Case& c : cases) {
        engine::NullAudioBackend b;
        auto clip = ClipOf(c.length);
        const engine::VoiceId v = b.Play(*clip, 1, c.pitch, false);
        ASSERT_TRUE(v);
        EXPECT_NEAR(PlayedFor(b, v, c.dt), c.expected, c.dt + 1e-6) << "length " << c.length << " pitch " << c.pitch;
    }
}

TEST(NullAudioBackend, LoopPlaysUntilStoppedAndPitchChangesMidway) {
    engine::NullAudioBackend b;
    auto clip = ClipOf(0.5f);
    const engine::VoiceId loop = b.Play(*clip, 1, 1, true);
    for (int i = 0; i < 100; ++i) b.Advance(0.05f);
    EXPECT_TRUE(b.IsPlaying(loop));
    EXPECT_LT(b.position(loop), 0.5);
    b.Stop(loop);
    EXPECT_FALSE(b.IsPlaying(loop));

    // Half the clip at pitch 1, then the rest at pitch 2: 0.25 s + 0.125 s.
    const engine::VoiceId v = b.Play(*clip, 1, 1, false);
    b.Advance(0.25f);
    b.SetPitch(v, 2);
    EXPECT_NEAR(PlayedFor(b, v, 0.005f), 0.125, 0.006);

    // Turning the loop off lets a looping voice end at the end of its clip.
    const engine::VoiceId w = b.Play(*clip, 1, 1, true);
    b.Advance(0.6f);
    b.SetLoop(w, false);
    EXPECT_NEAR(PlayedFor(b, w, 0.01f), 0.4, 0.011);
}

TEST(NullAudioBackend, IdsOfEndedVoicesNeverReachTheirSlotsNextVoice) {
    engine::NullAudioBackend b;
    auto clip = ClipOf(0.1f);
    const engine::VoiceId first = b.Play(*clip, 1, 1, false);
    b.Advance(0.2f);
    ASSERT_FALSE(b.IsPlaying(first));
    const engine::VoiceId second = b.Play(*clip, 0.5f, 1, false);
    EXPECT_EQ(second.index, first.index);  // the slot is reused
    EXPECT_NE(second.generation, first.generation);
    b.Stop(first);  // stale: must not stop the new voice
    b.SetVolume(first, 0.1f);
    EXPECT_TRUE(b.IsPlaying(second));
    EXPECT_FLOAT_EQ(b.volume(second), 0.5f);
    EXPECT_EQ(b.activeVoices(), 1u);

    auto empty = engine::AudioClip::FromSamples("e", {}, 1, 1000);
    EXPECT_FALSE(b.Play(*empty, 1, 1, false));
    EXPECT_FALSE(b.IsPlaying({}));
}

}  // namespace
