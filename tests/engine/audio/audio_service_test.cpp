// The audio service with audio sources on a running engine: playing, one-shots, the voices
// of destroyed sources and of unloaded scenes, pause, mute, and a machine without a sound device.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "support/code_scenes.h"

namespace {

class AudioServiceTest : public ::testing::Test {
protected:
    AudioServiceTest() {
        engine::RegisterAudioTypes();
        audio = std::make_unique<engine::AudioService>(eng, std::make_unique<engine::NullAudioBackend>());
        backend = dynamic_cast<engine::NullAudioBackend*>(&audio->backend());
    }
    ~AudioServiceTest() override {
        eng.Shutdown();
        audio.reset();
    }
    engine::AudioSource* Source(const std::string& name, const engine::AudioClip* c = nullptr) {
        engine::Object* o = eng.CreateObject(name);
        engine::AudioSource* s = o->AddComponent<engine::AudioSource>();
        s->clip = c;
        return s;
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) eng.Frame(dt);
    }
    static std::unique_ptr<engine::AudioClip> ClipOf(const std::string& name, float seconds) {
        return engine::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 7), 1, 1000);
    }

    engine::Engine eng;
    std::unique_ptr<engine::AudioService> audio;
    engine::NullAudioBackend* backend = nullptr;
    std::unique_ptr<engine::AudioClip> half = ClipOf("half", 0.5f), chop = ClipOf("chop", 0.2f);
};

TEST_F(AudioServiceTest, SourcePlaysForItsClipLengthAndPlayReplacesWhileOneShotsOverlap) {
    engine::AudioSource* s = Source("S", half.get());
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(4);  // 0.4 s
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->PlayOneShot(chop.get(), 0.5f);
    s->PlayOneShot(chop.get());
    s->Play();  // replaces the clip's voice; the one-shots go on
    ASSERT_EQ(audio->Voices().size(), 3u);
    EXPECT_EQ(audio->Voices()[0].clip, "chop");
    EXPECT_TRUE(audio->Voices()[0].oneShot);
    EXPECT_FLOAT_EQ(audio->Voices()[0].volume, 0.5f);
    EXPECT_EQ(audio->Voices()[2].clip, "half");
    EXPECT_EQ(audio->Voices()[2].source, "/S");
    Frames(2);  // the one-shots have ended
    EXPECT_EQ(audio->Voices().size(), 1u);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(backend->activeVoices(), 0u);
}

TEST_F(AudioServiceTest, SettersReachTheVoiceInPlay) {
    engine::AudioSource* s = Source("S", half.get());
    s->Play();
    s->SetLoop(true);
    Frames(20);
    EXPECT_TRUE(s->isPlaying());
    s->SetPitch(2);
    s->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->Voices().at(0).pitch, 2);
    EXPECT_FLOAT_EQ(audio->Voices().at(0).volume, 0.25f);
    s->SetMute(true);
    EXPECT_FLOAT_EQ(audio->Voices().at(0).volume, 0);
    EXPECT_TRUE(s->isPlaying());  // muted voices keep their timers
    s->SetMute(false);
    EXPECT_FLOAT_EQ(audio->Voices().at(0).volume, 0.25f);
    s->SetPitch(-3);  // kept within the range the backends take
    EXPECT_FLOAT_EQ(audio->Voices().at(0).pitch, 0.01f);
}

TEST_F(AudioServiceTest, APausedClipHoldsItsPlaceWhileOneShotsGoOn) {
    engine::AudioSource* s = Source("S", half.get());
    s->Play();
    Frames(2);  // 0.2 s of 0.5
    s->SetPaused(true);
    s->PlayOneShot(chop.get());
    Frames(10);
    ASSERT_EQ(audio->Voices().size(), 1u);  // the one-shot has ended, the paused clip stays
    EXPECT_EQ(audio->Voices()[0].clip, "half");
    s->SetPaused(true);  // twice is still one pause
    s->SetPaused(false);
    Frames(2);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);  // 0.5 s played in all
    EXPECT_FALSE(s->isPlaying());
    s->SetPaused(false);  // nothing to resume
    EXPECT_EQ(backend->activeVoices(), 0u);
}

TEST_F(AudioServiceTest, DestroyingOrDisablingASourceStopsAllItsVoices) {
    engine::AudioSource* a = Source("A", half.get());
    engine::AudioSource* b = Source("B", half.get());
    a->SetLoop(true);
    a->Play();
    a->PlayOneShot(chop.get());
    b->Play();
    ASSERT_EQ(backend->activeVoices(), 3u);
    engine::Destroy(&a->object());
    Frames(1);
    EXPECT_EQ(backend->activeVoices(), 1u);
    b->SetEnabled(false);
    EXPECT_EQ(backend->activeVoices(), 0u);
}

TEST_F(AudioServiceTest, SceneUnloadStopsTheSceneSoundsAndKeepsPersistentOnes) {
    testsupport::CodeScenes scenes;
    scenes.Add("one.json");
    scenes.Add("two.json");
    eng.SetSceneSource(&scenes);
    eng.SetBuildList({{"One", "one.json"}, {"Two", "two.json"}});
    std::string error;
    ASSERT_TRUE(eng.LoadSceneNow(0, error)) << error;
    engine::AudioSource* level = Source("Level", half.get());
    engine::AudioSource* music = Source("Music", half.get());
    engine::DontDestroyOnLoad(&music->object());
    level->SetLoop(true);
    music->SetLoop(true);
    level->Play();
    music->Play();
    ASSERT_TRUE(eng.LoadScene(1));
    Frames(1);
    ASSERT_EQ(audio->Voices().size(), 1u);
    EXPECT_EQ(audio->Voices()[0].source, "/Music");
    EXPECT_EQ(backend->activeVoices(), 1u);
}

TEST_F(AudioServiceTest, MuteSilencesTheMasterButKeepsTimers) {
    engine::AudioSource* s = Source("S", half.get());
    audio->SetMuted(true);
    s->Play();
    EXPECT_TRUE(audio->muted());
    EXPECT_FLOAT_EQ(backend->masterVolume(), 0);
    Frames(4);
    EXPECT_TRUE(s->isPlaying());
    audio->SetMuted(false);
    EXPECT_FLOAT_EQ(backend->masterVolume(), 1);
}

// A backend that finds no device.
class NoDevice final : public engine::AudioBackend {
public:
    bool Open(std::string& reason) override {
        reason = "no sound device could be opened";
        return false;
    }
    engine::VoiceId Play(const engine::AudioClip&, float, float, bool) override { return {}; }
    void Stop(engine::VoiceId) override {}
    void SetVolume(engine::VoiceId, float) override {}
    void SetPitch(engine::VoiceId, float) override {}
    void SetLoop(engine::VoiceId, bool) override {}
    void SetPaused(engine::VoiceId, bool) override {}
    bool IsPlaying(engine::VoiceId) const override { return false; }
    void SetMasterVolume(float) override {}
    void Advance(float) override {}
    bool audible() const override { return true; }
    const char* name() const override { return "test"; }
};

TEST(AudioServiceNoDevice, RunsSilentlyOnTheNullBackendWithOneWarning) {
    engine::RegisterAudioTypes();
    engine::LogCapture log;
    engine::Engine eng;
    engine::AudioService audio(eng, std::make_unique<NoDevice>());
    EXPECT_STREQ(audio.backend().name(), "null");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "audio: no sound device could be opened (test); the game runs without sound");

    auto clip = engine::AudioClip::FromSamples("c", std::vector<int16_t>(300, 1), 1, 1000);
    engine::AudioSource* s = eng.CreateObject("S")->AddComponent<engine::AudioSource>();
    s->clip = clip.get();
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    audio.WaitUntilQuiet(5);  // nothing audible: returns at once
    eng.Shutdown();
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
