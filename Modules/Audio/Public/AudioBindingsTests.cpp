/*
 * Calls the audio bindings the way managed code does: each test resolves a call by its full name,
 * casts it to the expected signature and passes wrappers around native objects. The scene fixture
 * supplies the manager, clip, sources and listeners, so effects can be read back from the native
 * side. Besides results, the tests pin the order of checks inside a binding, since that order
 * decides whether a script sees a warning, an exception or nothing. RaisedException returns the
 * exception's class name, or an empty string when nothing was raised.
 */
#include "Modules/Audio/Public/AudioBindings.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using Wrapper = ScriptingTests::CachedPtrWrapper;

// Passing null gives a wrapper without a native object, which is how these tests represent a
// destroyed object; a null Wrapper* is the separate case of a null reference.
Wrapper* WrapperOf(void* native)
{
    return ScriptingTests::WrapNativeObject(native);
}

class AudioBindings : public AudioSceneTest
{
protected:
    // GoogleTest constructs the fixture anew for each test, so the registration runs repeatedly
    // and has to tolerate names that are already present.
    AudioBindings() { RegisterAudioBindings(); }
};
}

TEST_F(AudioBindings, AllThirtyOneCallsAreRegistered)
{
    const char* const names[] = {
        "AudioSettings::GetSpatializerPluginName", "AudioSettings::GetAmbisonicDecoderPluginName", "AudioExtensionManager::GetAudioListener",
        "AudioClip::get_length", "AudioClip::get_ambisonic", "AudioListener::GetNumExtensionProperties",
        "AudioListener::INTERNAL_CALL_ReadExtensionName", "AudioListener::INTERNAL_CALL_ReadExtensionPropertyName",
        "AudioListener::ReadExtensionPropertyValue", "AudioListener::INTERNAL_CALL_ClearExtensionProperties", "AudioSource::get_volume",
        "AudioSource::set_volume", "AudioSource::get_pitch", "AudioSource::set_pitch", "AudioSource::get_clip", "AudioSource::set_clip",
        "AudioSource::Play", "AudioSource::Stop", "AudioSource::get_isPlaying", "AudioSource::PlayOneShotHelper", "AudioSource::set_playOnAwake",
        "AudioSource::get_spatializeInternal", "AudioSource::set_rolloffMode", "AudioSource::GetNumExtensionProperties",
        "AudioSource::INTERNAL_CALL_ReadExtensionName", "AudioSource::INTERNAL_CALL_ReadExtensionPropertyName",
        "AudioSource::ReadExtensionPropertyValue", "AudioSource::INTERNAL_CALL_ClearExtensionProperties", "Audio.AudioMixer::SetFloat",
        "Audio.AudioMixer::GetFloat", "Audio.AudioMixerSnapshot::TransitionTo",
    };
    // The namespace prefix is added here, so the entries above begin after it. Only presence is
    // checked; a wrong signature would not show.
    for (const char* name : names)
        EXPECT_NE(nullptr, OrvaneResolveInternalCall((std::string("VorelEngine.") + name).c_str())) << name;
}

TEST_F(AudioBindings, PitchWarningsComeBeforeTheNullCheck)
{
    // The function type is written by hand and must match the binding's parameters, because
    // nothing checks the cast.
    auto setPitch = ResolveInternalCallAs<void (*)(Wrapper*, float)>("VorelEngine.AudioSource::set_pitch");
    Wrapper* destroyed = WrapperOf(nullptr);
    LogRecorder log;
    // The source is destroyed, yet nothing is raised: the NaN test returns before self is
    // resolved.
    EXPECT_EQ("", RaisedException([&] { setPitch(destroyed, std::nanf("")); }));
    const auto warnings = log.WithPrefix("Attempt to set pitch to NaN value from script ignored!");
    ASSERT_EQ(1u, warnings.size());
    // Without a native source there is no instance id, so the context falls back to 0.
    EXPECT_EQ(0, warnings[0].instanceID);
    EXPECT_EQ("", RaisedException([&] { setPitch(destroyed, INFINITY); }));
    EXPECT_EQ(1u, log.WithPrefix("Attempt to set pitch to infinite value from script ignored!").size());
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setPitch(destroyed, 2.0f); })) << "a finite pitch needs a source";

    AudioSource& source = Source(Vector3f::zero);
    setPitch(WrapperOf(&source), 2.0f);
    EXPECT_EQ(2.0f, source.GetPitch());
    // A rejected value has to leave the 2.0 set just before, not reset the pitch.
    setPitch(WrapperOf(&source), std::nanf(""));
    EXPECT_EQ(2.0f, source.GetPitch());
}

TEST_F(AudioBindings, PlayWithASampleDelayWarnsAndStartsRelatively)
{
    auto play = ResolveInternalCallAs<void (*)(Wrapper*, uint64_t)>("VorelEngine.AudioSource::Play");
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&Clip());
    LogRecorder log;
    // 44100 samples at the fixed 44.1 kHz are one second, stored as -1.0 because negative times
    // count from now.
    play(WrapperOf(&source), 44100);
    const auto warnings = log.WithPrefix("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(source.GetInstanceID(), warnings[0].instanceID);
    EXPECT_DOUBLE_EQ(-1.0, source.GetScheduledTime()) << "one second from now";
    // The clock is read before Update, so it is the base that the channel's start delay is
    // compared with.
    const uint64_t clock = Manager().GetDSPClock();
    Manager().Update();
    uint32_t high = 0, low = 0;
    // The channel is dereferenced next, so a missing one must end the test here.
    ASSERT_NE(nullptr, source.GetChannel());
    source.GetChannel()->getDelay(AudioKit::kDelayDSPClockStart, &high, &low);
    // The same second is 48000 samples on the output clock, not the 44100 passed in. Only the low
    // word is compared, which is enough while the clock fits in 32 bits.
    EXPECT_EQ(clock + 48000u, low) << "one second of output samples after the DSP clock";
}

TEST_F(AudioBindings, NullAndDestroyedObjects)
{
    auto oneShot = ResolveInternalCallAs<void (*)(Wrapper*, Wrapper*, float)>("VorelEngine.AudioSource::PlayOneShotHelper");
    auto getVolume = ResolveInternalCallAs<float (*)(Wrapper*)>("VorelEngine.AudioSource::get_volume");
    auto getLength = ResolveInternalCallAs<float (*)(Wrapper*)>("VorelEngine.AudioClip::get_length");
    auto getFloat = ResolveInternalCallAs<bool (*)(Wrapper*, OrvaneString*, float*)>("VorelEngine.Audio.AudioMixer::GetFloat");
    auto getListener = ResolveInternalCallAs<OrvaneObject* (*)()>("VorelEngine.AudioExtensionManager::GetAudioListener");
    auto spatializer = ResolveInternalCallAs<OrvaneString* (*)()>("VorelEngine.AudioSettings::GetSpatializerPluginName");

    // This and the next two calls fix the order in PlayOneShotHelper: a null or destroyed clip
    // ends the call quietly, and only a live clip lets the missing source raise.
    EXPECT_EQ("", RaisedException([&] { oneShot(WrapperOf(nullptr), nullptr, 1.0f); })) << "a null clip does nothing, even on a destroyed source";
    EXPECT_EQ("", RaisedException([&] { oneShot(nullptr, WrapperOf(nullptr), 1.0f); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { oneShot(nullptr, WrapperOf(&Clip()), 1.0f); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getVolume(nullptr); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getVolume(WrapperOf(nullptr)); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getLength(WrapperOf(nullptr)); }));
    float value = 0.0f;
    // The name is null as well, so this also shows that the mixer is resolved before the string is
    // touched.
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getFloat(nullptr, nullptr, &value); }));
    EXPECT_EQ(nullptr, getListener()) << "no listener";
    EXPECT_EQ("", OrvaneStringToUTF8(spatializer())) << "no spatializer set";

    AudioSource& source = Source(Vector3f::zero);
    source.SetVolume(0.25f);
    EXPECT_EQ(0.25f, getVolume(WrapperOf(&source)));
    // The length is the clip's frame count divided by its 48 kHz rate.
    EXPECT_FLOAT_EQ(kSineFrames / 48000.0f, getLength(WrapperOf(&Clip())));
}

TEST_F(AudioBindings, ExtensionPropertiesOfSourcesAndListeners)
{
    auto count = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.AudioSource::GetNumExtensionProperties");
    auto readName = ResolveInternalCallAs<void (*)(Wrapper*, int32_t, int32_t*)>("VorelEngine.AudioListener::INTERNAL_CALL_ReadExtensionName");
    auto clear = ResolveInternalCallAs<void (*)(Wrapper*, const int32_t*)>("VorelEngine.AudioListener::INTERNAL_CALL_ClearExtensionProperties");
    AudioSource& source = Source(Vector3f::zero);
    // The arguments are extension name, property name and value.
    source.AppendExtensionProperty(3, 4, 1.0f);
    EXPECT_EQ(1, count(WrapperOf(&source)));
    AudioListener& listener = Listener(Vector3f::zero);
    listener.AppendExtensionProperty(5, 6, 1.0f);
    listener.AppendExtensionProperty(5, 7, 1.0f);
    int32_t name = -1;
    // Index 1 is the second and last property, whose extension name is 5 like that of the first.
    readName(WrapperOf(&listener), 1, &name);
    EXPECT_EQ(5, name);
    // Index 2 is one past the end. The variable still holds 5 from the previous read, so 0 proves
    // that the call wrote it.
    readName(WrapperOf(&listener), 2, &name);
    EXPECT_EQ(0, name);
    const int32_t five = 5;
    // Both entries share extension name 5, so one call removes them although their property names
    // differ.
    clear(WrapperOf(&listener), &five);
    EXPECT_EQ(0, listener.GetNumExtensionProperties());
}
