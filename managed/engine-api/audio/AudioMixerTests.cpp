/*
 * Drives the managed mixer and snapshot wrappers against a real engine mixer built from a
 * description. The test wraps the engine objects, checks that each wrapper has its own managed
 * class, then follows one exposed parameter through a failed lookup, a snapshot change and a
 * direct write.
 */
#include "managed/engine-api/audio/AudioMixer.h"

#include <string>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/mixer/AudioMixerTestFixture.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/audio/AudioMixerGroup.h"
#include "managed/engine-api/audio/AudioMixerSnapshot.h"

namespace
{
using ManagedMixer = VorelEngine::Audio::AudioMixer;
using ManagedSnapshot = VorelEngine::Audio::AudioMixerSnapshot;
using ManagedGroup = VorelEngine::Audio::AudioMixerGroup;

class ManagedAudioMixerTest : public AudioMixerFixture
{
};

// The cast is unchecked: Managed must be the class the engine chose for this object, which the
// test confirms by comparing klass.
template<class Managed>
Managed* Wrap(Object* native)
{
    return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(native));
}
}

TEST_F(ManagedAudioMixerTest, ManagedMixersSetExposedParametersAndMoveBetweenSnapshots)
{
    AudioMixerDescription description;
    description.name = "Game";
    description.groups = { { "Master", -1 }, { "Music", 0 } };
    description.snapshots = { { "Day", {}, {} }, { "Night", { { "Music.volume", -10.0f } }, {} } };
    // Scripts use the exposed name musicVolume, while the snapshot stores its value under
    // Music.volume; both mean the same parameter.
    description.exposed = { { "musicVolume", "Music.volume" } };
    AudioMixerObjects& objects = Make(description);
    ManagedMixer* mixer = Wrap<ManagedMixer>(objects.mixer);
    ManagedSnapshot* night = Wrap<ManagedSnapshot>(objects.snapshots[1]);
    EXPECT_EQ(OrvaneClassOf<ManagedMixer>(), mixer->klass);
    EXPECT_EQ(OrvaneClassOf<ManagedSnapshot>(), night->klass);
    EXPECT_EQ(OrvaneClassOf<ManagedGroup>(), Wrap<ManagedGroup>(objects.groups[1])->klass);

    // A marker value: if a failed GetFloat wrote to its output, the check for 1.0 below would
    // notice.
    float value = 1.0f;
    LogRecorder log;
    EXPECT_FALSE(mixer->SetFloat(OrvaneNewString("nothing"), -6.0f));
    EXPECT_FALSE(mixer->GetFloat(OrvaneNewString("nothing"), &value));
    EXPECT_EQ(1.0f, value);
    // One message for the failed set and one for the failed get.
    EXPECT_EQ(2u, log.WithPrefix("Exposed name does not exist: nothing").size());

    night->TransitionTo(0.0f);
    // A transition time of zero still needs an update before the snapshot's -10 can be read back.
    objects.mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat(OrvaneNewString("musicVolume"), &value));
    EXPECT_EQ(-10.0f, value) << "the snapshot's value";
    EXPECT_TRUE(mixer->SetFloat(OrvaneNewString("musicVolume"), -6.0f));
    ASSERT_TRUE(mixer->GetFloat(OrvaneNewString("musicVolume"), &value));
    EXPECT_EQ(-6.0f, value);

    // A destroyed wrapper raises before any engine work.
    ManagedSnapshot* destroyed = OrvaneNew<ManagedSnapshot>();
    const std::string raised = DescribeRaised([&] { destroyed->TransitionTo(1.0f); });
    // With a start position of 0, rfind can match only at the beginning, so 0 means the text
    // starts with the exception's name.
    EXPECT_EQ(0u, raised.rfind("System.NullReferenceException", 0)) << raised;
}
