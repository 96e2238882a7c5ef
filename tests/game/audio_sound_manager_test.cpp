// The sound manager's copies and windows: overlapping requests, reuse, loop, global speed,
// unknown names and templates that don't play when created.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/audio/sound_manager.h"
#include "game/core/register_game_types.h"

namespace {

using engine::AudioSource;

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        RegisterGameTypes();
        audio = std::make_unique<engine::AudioService>(eng, std::make_unique<engine::NullAudioBackend>());
        chop = Template("chop", 0.8f, true);
        quiet = Template("quiet", 0.5f, false);
        manager = eng.CreateObject("Sounds")->AddComponent<SoundManager>();
        manager->audioSources = {Proto(*chop), Proto(*quiet)};
    }
    ~SoundManagerTest() override {
        eng.Shutdown();
        audio.reset();
    }

    std::unique_ptr<engine::Template> Template(const std::string& name, float seconds, bool playOnAwake) {
        clips.push_back(engine::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 9), 1, 1000));
        auto t = std::make_unique<engine::Template>();
        t->root = std::make_unique<engine::Object>(name);
        AudioSource* s = t->root->AddComponent<AudioSource>();
        s->clip = clips.back().get();
        s->playOnAwake = playOnAwake;
        s->pitch = 0.9f;  // the template's own pitch, kept by overlap copies
        return t;
    }
    static engine::Handle<AudioSource> Proto(const engine::Template& t) { return t.root->GetComponent<AudioSource>(); }

    // Runs frames of 0.1 s until the game time reaches `t`.
    void RunTo(double t) {
        while (eng.time().time + 1e-6 < t) eng.Frame(0.1f);
    }
    AudioSource* Copy(size_t i) const { return manager->instantiatedAudioSources.at(i).get(); }
    size_t Copies() const { return manager->instantiatedAudioSources.size(); }
    size_t Windows() const { return manager->playingSoundAudioSourcesList.size(); }

    engine::Engine eng;
    std::unique_ptr<engine::AudioService> audio;
    std::vector<std::unique_ptr<engine::AudioClip>> clips;
    std::unique_ptr<engine::Template> chop, quiet;
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, OverlappingRequestsCopyAndALaterOneReusesTheFirstCopyFromItsStart) {
    eng.Frame(0.1f);
    manager->PlaySound("chop", false);
    RunTo(0.5);
    manager->PlaySound("chop", false);  // within the first window: a second copy
    ASSERT_EQ(Copies(), 2u);
    EXPECT_EQ(Windows(), 2u);
    EXPECT_TRUE(Copy(0)->isPlaying());
    EXPECT_TRUE(Copy(1)->isPlaying());
    EXPECT_EQ(Copy(0)->object().parent(), &manager->object());

    // The sounding copy was not restarted: it ends 0.8 s after its own start.
    RunTo(1.05);
    EXPECT_FALSE(Copy(0)->isPlaying());
    EXPECT_TRUE(Copy(1)->isPlaying());

    RunTo(1.5);  // both windows over
    EXPECT_EQ(Windows(), 0u);
    manager->PlaySound("chop", false);
    EXPECT_EQ(Copies(), 2u);  // reused
    EXPECT_TRUE(Copy(0)->isPlaying());
    EXPECT_FALSE(Copy(1)->isPlaying());
    ASSERT_EQ(audio->Voices().size(), 1u);
    EXPECT_EQ(dynamic_cast<engine::NullAudioBackend&>(audio->backend()).activeVoices(), 1u);
}

TEST_F(SoundManagerTest, LoopAndSpeedApplyToReusedCopiesWhileOverlapCopiesKeepTheirTemplate) {
    manager->SetSoundSpeed(1.2f);
    manager->PlaySound("chop", true);  // first use: the new copy loops at the speed
    EXPECT_TRUE(Copy(0)->loop);
    EXPECT_FLOAT_EQ(Copy(0)->pitch, 1.2f);
    manager->PlaySound("chop", true);  // overlap: the template's settings
    ASSERT_EQ(Copies(), 2u);
    EXPECT_FALSE(Copy(1)->loop);
    EXPECT_FLOAT_EQ(Copy(1)->pitch, 0.9f);
    RunTo(3.0);
    EXPECT_TRUE(Copy(0)->isPlaying());  // loops on; its window ended after one length
    EXPECT_FALSE(Copy(1)->isPlaying());
    EXPECT_EQ(Windows(), 0u);

    // A new speed reaches every copy at once, the sounding one too.
    manager->SetSoundSpeed(1.5f);
    EXPECT_FLOAT_EQ(manager->SoundSpeed(), 1.5f);
    for (size_t i = 0; i < Copies(); ++i) EXPECT_FLOAT_EQ(Copy(i)->pitch, 1.5f);
    EXPECT_FLOAT_EQ(audio->Voices().at(0).pitch, 1.5f);

    // Reused with loop off: plays once from the start at the current speed.
    manager->PlaySound("chop", false);
    EXPECT_FALSE(Copy(0)->loop);
    EXPECT_FLOAT_EQ(Copy(0)->pitch, 1.5f);
    // An overlap copy made now keeps its template's pitch until the next change.
    manager->PlaySound("chop", false);
    ASSERT_EQ(Copies(), 3u);
    EXPECT_FLOAT_EQ(Copy(2)->pitch, 0.9f);
    manager->PlaySoundWithNewSpeed();
    EXPECT_FLOAT_EQ(Copy(2)->pitch, 1.5f);
}

TEST_F(SoundManagerTest, TheWindowIsTheClipLengthWhateverThePitch) {
    manager->SetSoundSpeed(2.0f);
    eng.Frame(0.1f);
    const double start = eng.time().time;
    manager->PlaySound("chop", false);
    RunTo(start + 0.7);
    EXPECT_FALSE(Copy(0)->isPlaying());  // at pitch 2 the sound itself lasted 0.4 s
    EXPECT_EQ(Windows(), 1u);
    RunTo(start + 0.9);
    EXPECT_EQ(Windows(), 0u);
}

TEST_F(SoundManagerTest, UnknownNamesWarnAndChangeNothing) {
    manager->PlaySound("chop", false);
    engine::LogCapture log;
    manager->PlaySound("Chop", false);  // names are case-sensitive
    manager->PlaySound("", true);
    EXPECT_EQ(log.Count("no audio required"), 2);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(Copies(), 1u);
    EXPECT_EQ(Windows(), 1u);
}

TEST_F(SoundManagerTest, ATemplateThatDoesNotPlayWhenCreatedIsSilentOnItsFirstUseOnly) {
    manager->PlaySound("quiet", false);
    ASSERT_EQ(Copies(), 1u);
    EXPECT_FALSE(Copy(0)->isPlaying());
    EXPECT_EQ(Windows(), 1u);  // counted all the same
    RunTo(0.7);
    manager->PlaySound("quiet", false);
    EXPECT_EQ(Copies(), 1u);
    EXPECT_TRUE(Copy(0)->isPlaying());
}

TEST_F(SoundManagerTest, TheFirstManagerSurvivesSceneLoadsAndADuplicateRemovesItself) {
    EXPECT_EQ(SoundManager::Instance(), manager);
    EXPECT_EQ(manager->object().scene(), &eng.persistentScene());
    SoundManager* second = eng.CreateObject("More")->AddComponent<SoundManager>();
    eng.Frame(0.1f);
    EXPECT_EQ(SoundManager::Instance(), manager);
    EXPECT_EQ(eng.Find("/More")->GetComponent<SoundManager>(), nullptr);
    (void)second;
}

}  // namespace
