/*
 * Drives the managed audio source against a native source in a test scene and checks what scripts
 * would notice: whether it plays, what is logged and whether anything is raised. The fixture
 * builds the listener, source and clip, and the tests then act mostly through the managed wrapper.
 * The last test leaves the source aside and checks the static configuration event, counting calls
 * in a file-wide counter.
 */
#include "managed/engine-api/audio/AudioSource.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/audio/AudioSettings.h"

namespace
{
using ManagedSource = VorelEngine::AudioSource;
using ManagedClip = VorelEngine::AudioClip;
using VorelEngine::AudioSettings;

constexpr const char* kDeprecatedDelay = "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";

// The sum shows both how many calls came and of which kind: a device change adds 10, any other
// change 1.
int32_t s_Heard = 0;
void HearConfigurationChange(bool deviceWasChanged) { s_Heard += deviceWasChanged ? 10 : 1; }

// A listener and a source with the sine clip, seen through their managed wrappers.
class ManagedAudioSourceTest : public AudioSceneTest
{
protected:
    // The member initialisers below have already run at this point, so source, clip and the
    // wrapper exist; the bindings are then registered before any test calls through the wrapper.
    ManagedAudioSourceTest()
    {
        RegisterComponentBindings();
        Listener(Vector3f::zero);
        source.SetClip(&clip);
    }
    // The cast is unchecked, so the caller must name the managed type that belongs to the native
    // object.
    template<class Managed>
    static Managed* Wrap(Object& native)
    {
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&native));
    }

    // Declaration order matters: managed is initialised from source and has to come after it.
    AudioSource& source = Source(Vector3f::zero);
    AudioClip& clip = Clip();
    ManagedSource* managed = Wrap<ManagedSource>(source);
};
}

TEST_F(ManagedAudioSourceTest, OnlyADelayedPlayLogsTheDeprecationAndStopEnds)
{
    LogRecorder log;
    managed->Play();
    EXPECT_TRUE(managed->get_isPlaying());
    EXPECT_TRUE(log.WithPrefix(kDeprecatedDelay).empty());
    // One sample is the smallest delay that differs from the plain Play, and is enough to bring
    // the message.
    managed->Play(1);
    EXPECT_EQ(1u, log.WithPrefix(kDeprecatedDelay).size());
    EXPECT_TRUE(managed->get_isPlaying());
    managed->Stop();
    EXPECT_FALSE(managed->get_isPlaying());
    EXPECT_EQ(1u, log.entries.size()) << "nothing else was logged";
}

TEST_F(ManagedAudioSourceTest, RefusalsAreLoggedByTheEngineAndReturnNormally)
{
    // A known pitch that the refused NaN and infinite values must leave standing.
    managed->set_pitch(1.5f);
    const struct
    {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        { "Attempt to set pitch to NaN value from script ignored!", [&] { managed->set_pitch(std::nanf("")); } },
        { "Attempt to set pitch to infinite value from script ignored!", [&] { managed->set_pitch(-INFINITY); } },
        { "Can not play a disabled audio source", [&] { source.SetEnabled(false); managed->Play(); } },
        { "Can not play a disabled audio source", [&] { source.SetEnabled(false); managed->PlayOneShot(Wrap<ManagedClip>(clip)); } },
    };
    for (const auto& item : cases)
    {
        LogRecorder log;
        EXPECT_EQ("", DescribeRaised(item.call)) << item.message;
        EXPECT_EQ(1u, log.WithPrefix(item.message).size()) << item.message;
        EXPECT_EQ(1.5f, managed->get_pitch());
        EXPECT_FALSE(managed->get_isPlaying()) << item.message;
        // Some cases disable the source; enabling it again lets the next one start from the same
        // state.
        source.SetEnabled(true);
    }
}

TEST_F(ManagedAudioSourceTest, AOneShotWithoutAClipRaisesNothingAndPlaysNothing)
{
    // Created directly and not through Wrap, so it has no native clip behind it and stands for a
    // destroyed one.
    ManagedClip* destroyed = OrvaneNew<ManagedClip>();
    LogRecorder log;
    EXPECT_EQ("", DescribeRaised([&] { managed->PlayOneShot(nullptr); }));
    EXPECT_EQ("", DescribeRaised([&] { managed->PlayOneShot(destroyed, 0.5f); }));
    EXPECT_FALSE(managed->get_isPlaying());
    EXPECT_TRUE(log.entries.empty());

    managed->PlayOneShot(Wrap<ManagedClip>(clip));
    EXPECT_TRUE(managed->get_isPlaying());
    EXPECT_TRUE(managed->get_clip() == Wrap<ManagedClip>(clip));
}

TEST_F(ManagedAudioSourceTest, ConfigurationChangesReachTheListenersInOrder)
{
    // The event is static and outlives a single test, so it is emptied first.
    AudioSettings::OnAudioConfigurationChanged = nullptr;
    EXPECT_EQ("", DescribeRaised([] { AudioSettings::InvokeOnAudioConfigurationChanged(true); })) << "nobody listens";

    s_Heard = 0;
    auto* listener = OrvaneNewDelegate<AudioSettings::ConfigurationChangedHandler>(nullptr, &HearConfigurationChange);
    AudioSettings::add_OnAudioConfigurationChanged(listener);
    // Adding the same listener twice makes it heard twice: 10 + 10 gives 20.
    AudioSettings::add_OnAudioConfigurationChanged(listener);
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_EQ(20, s_Heard);
    // Takes off one of the two registrations, so the next change adds 1 once and the sum becomes
    // 21.
    AudioSettings::remove_OnAudioConfigurationChanged(listener);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(21, s_Heard);
    AudioSettings::remove_OnAudioConfigurationChanged(listener);
    EXPECT_EQ(nullptr, AudioSettings::OnAudioConfigurationChanged);
}
