/*
 * Plays scene sources through script filters and compares the samples the mixer gives out. Three
 * small managed classes halve, spoil or generate a signal; the fixture class binds one of them to
 * a script component, and PlayAndPump restarts a source and collects its output. The tests cover
 * the filter on a source, on a listener and on an object with both, then destruction during
 * playback and kit resets. Output recorded without the filter's effect serves as the reference for
 * the filtered run, so both runs must start from the same point of the clip.
 */
#include "Modules/Audio/Public/components/AudioCustomFilter.h"

#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace FilterScripts
{
struct Halving : VorelEngine::MonoBehaviour
{
    void OnAudioFilterRead(OrvaneArrayOf<float>* data, int32_t)
    {
        for (int64_t i = 0; i < data->length; ++i)
            data->Elements()[i] *= 0.5f;
    }
};

// Scribbles over the block, then throws: none of the scribble may be heard.
struct Throwing : VorelEngine::MonoBehaviour
{
    void OnAudioFilterRead(OrvaneArrayOf<float>* data, int32_t)
    {
        for (int64_t i = 0; i < data->length; ++i)
            data->Elements()[i] = 42.0f;
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "filter failed"));
    }
};

// Makes a constant signal of its own, for a source without a clip.
struct Generator : VorelEngine::MonoBehaviour
{
    void OnAudioFilterRead(OrvaneArrayOf<float>* data, int32_t)
    {
        for (int64_t i = 0; i < data->length; ++i)
            data->Elements()[i] = 0.25f;
    }
};
}

// The name and namespace given here must equal those AddFilter writes into the MonoScript, since
// the script component is bound to its class through them.
ORVANE_CLASS(FilterScripts::Halving, "FilterScripts", "Halving", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnAudioFilterRead", &FilterScripts::Halving::OnAudioFilterRead, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(FilterScripts::Throwing, "FilterScripts", "Throwing", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnAudioFilterRead", &FilterScripts::Throwing::OnAudioFilterRead, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(FilterScripts::Generator, "FilterScripts", "Generator", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnAudioFilterRead", &FilterScripts::Generator::OnAudioFilterRead, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
class AudioCustomFilterTest : public AudioSceneTest
{
protected:
    // A script component of className on gameObject, bound and awoken.
    MonoBehaviour& AddFilter(GameObject& gameObject, const char* className, bool enabled = true)
    {
        // Builds the pair a loaded scene would have: a script asset naming the class, then a
        // component pointing at it. The asset is awoken first, because CreateScriptInstance needs
        // it to make the managed object.
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        script->m_ClassName = className;
        script->m_Namespace = "FilterScripts";
        script->m_AssemblyName = kTestScriptImage;
        script->AwakeFromLoad(0);
        // Handed to the fixture's list; the component belongs to its game object instead.
        objects.push_back(script);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->m_Script = PPtr<MonoScript>(script);
        behaviour->CreateScriptInstance(nullptr, nullptr, script);
        // Set before the component awakes, so a filter asked for as disabled is never enabled in
        // between.
        behaviour->SetEnabled(enabled);
        gameObject.AddComponentPairNoAwake(behaviour);
        behaviour->AwakeFromLoad(0);
        return *behaviour;
    }

    // Stopping first makes each run begin at the start of the clip, which lets two recordings be
    // compared index by index. The manager's update comes between Play and the pumping, so the
    // mixer sees the source as the manager left it.
    std::vector<float> PlayAndPump(AudioSource& source, uint32_t blocks)
    {
        source.Stop(true);
        source.Play(0.0);
        Manager().Update();
        return Pump(blocks);
    }

    // The component must already have a unit, since the pointer is used without a check.
    static bool Bypassed(const MonoBehaviour& behaviour)
    {
        bool bypass = false;
        EXPECT_EQ(AudioKit::kOK, behaviour.GetDSPFromAudioCustomFilter()->getBypass(&bypass));
        return bypass;
    }
};

// Largest distance from zero, so { -0.5, 0.25 } gives 0.5; an empty recording gives 0, the same as
// silence.
float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}
}

TEST_F(AudioCustomFilterTest, TheScriptShapesItsSourceWhileEnabledAndAThrowingScriptPassesTheBlockThrough)
{
    // The gain is the expected ratio of filtered to dry output. Halving turns 0.4 into 0.2;
    // Throwing keeps 0.4, because its array full of 42 is not copied back after the exception.
    const struct
    {
        const char* script;
        float gain;
        bool logsException;
    } kCases[] = {
        { "Halving", 0.5f, false },
        { "Throwing", 1.0f, true },
    };
    for (const auto& test : kCases)
    {
        AudioSource& source = Source(Vector3f::zero);
        source.SetClip(&Clip());
        MonoBehaviour& filter = AddFilter(source.GetGameObject(), test.script, false);

        // The disabled script leaves the block alone, so this run is the reference, and it also
        // shows that playing creates the filter even for a disabled component.
        const std::vector<float> dry = PlayAndPump(source, 4);
        ASSERT_NE(nullptr, filter.GetAudioCustomFilter()) << "playing made the filter";
        EXPECT_TRUE(Bypassed(filter)) << "a disabled script component is bypassed";
        // With a silent reference every gain would match, so the comparison below would prove
        // nothing.
        ASSERT_GT(Peak(dry), 0.1f);

        filter.SetEnabled(true);
        EXPECT_FALSE(Bypassed(filter));
        // Started after the dry run, so that only exceptions of the filtered run are counted.
        LogRecorder log;
        const std::vector<float> wet = PlayAndPump(source, 4);
        ASSERT_EQ(dry.size(), wet.size());
        for (size_t i = 0; i < dry.size(); ++i)
            ASSERT_NEAR(dry[i] * test.gain, wet[i], 1e-6f) << test.script << " sample " << i;
        EXPECT_EQ(test.logsException, !log.OfType(kLogTypeException).empty()) << test.script;
        // Both cases share one scene; a source left playing would be mixed into the next case's
        // recording.
        source.Stop(true);
    }
}

TEST_F(AudioCustomFilterTest, DestroyingTheScriptComponentWhilePlayingStopsItsSource)
{
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&Clip());
    MonoBehaviour& filter = AddFilter(source.GetGameObject(), "Halving");
    PlayAndPump(source, 1);
    ASSERT_TRUE(source.GetIsPlaying());
    // The filter goes with its component, and ReleaseDSP stops the source that carries it. The
    // source keeps its clip, which is why Play works again below.
    DestroyObjectImmediate(&filter);
    EXPECT_FALSE(source.GetIsPlaying());
    EXPECT_EQ(0.0f, Peak(Pump(2)));
    source.Play(0.0);
    Manager().Update();
    EXPECT_GT(Peak(Pump(2)), 0.1f) << "the source plays on without the filter";
}

TEST_F(AudioCustomFilterTest, ASourceWithoutAClipPlaysItsFirstScriptFilter)
{
    AudioSource& source = Source(Vector3f::zero);
    AddFilter(source.GetGameObject(), "Generator");
    const std::vector<float> out = PlayAndPump(source, 2);
    EXPECT_TRUE(source.GetIsPlaying());
    // The generator writes 0.25 throughout, well over the limit of 0.1; without a clip nothing
    // else could be heard.
    EXPECT_GT(Peak(out), 0.1f);
    source.Stop(true);
    EXPECT_FALSE(source.GetIsPlaying());
    EXPECT_EQ(0.0f, Peak(Pump(1)));
}

TEST_F(AudioCustomFilterTest, AListenerHangsAnAddedFilterThatShapesEverythingAndASharedFilterStaysOnTheSource)
{
    AudioListener& listener = Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&Clip());
    // Recorded before the listener has a filter, as the reference for the halved output.
    const std::vector<float> dry = PlayAndPump(source, 2);
    MonoBehaviour& onListener = AddFilter(listener.GetGameObject(), "Halving");
    MessageData added;
    added.SetData(&onListener, &Component::s_TypeRecord);
    // Sending the message drives the callback registered by AudioListener, so the filter is hung
    // without the test calling ApplyFilters.
    listener.GetGameObject().SendMessageAny(kDidAddComponent, added);
    EXPECT_EQ(&listener, onListener.GetAudioCustomFilter()->GetListener());
    const std::vector<float> wet = PlayAndPump(source, 2);
    for (size_t i = 0; i < dry.size(); ++i)
        ASSERT_NEAR(dry[i] * 0.5f, wet[i], 1e-6f) << i;

    // Second half: one game object that holds a source as well as a listener.
    AudioListener& both = *static_cast<AudioListener*>(AddComponentUnchecked(source.GetGameObject(), &AudioListener::s_TypeRecord));
    MonoBehaviour& shared = AddFilter(source.GetGameObject(), "Halving");
    // Playing first ties the filter to the source. ApplyFilters then finds a source set, warns
    // once for the single script component and leaves the listener link null.
    PlayAndPump(source, 1);
    LogRecorder log;
    both.ApplyFilters();
    EXPECT_EQ(1u, log.WithPrefix("GameObject has both an AudioSource and an AudioListener attached.").size());
    EXPECT_EQ(&source, shared.GetAudioCustomFilter()->GetSource());
    EXPECT_EQ(nullptr, shared.GetAudioCustomFilter()->GetListener());
}

// Three filters tell a restored flag from a default or a recomputed one. A new unit starts
// bypassed, so the enabled filter would fail if nothing were restored; the one set by hand would
// fail if the flag were worked out from the enabled state.
TEST_F(AudioCustomFilterTest, AKitResetKeepsEachFilterBypassFlag)
{
    AudioListener& listener = Listener(Vector3f::zero);
    MonoBehaviour& enabled = AddFilter(listener.GetGameObject(), "Halving");
    MonoBehaviour& disabled = AddFilter(listener.GetGameObject(), "Halving", false);
    MonoBehaviour& setByHand = AddFilter(listener.GetGameObject(), "Halving");
    // Creates the units and hangs them on the listener's group; the flags can only be read once
    // the units exist.
    listener.ApplyFilters();
    ASSERT_FALSE(Bypassed(enabled));
    ASSERT_TRUE(Bypassed(disabled));
    // A flag set apart from the enabled state survives too.
    ASSERT_EQ(AudioKit::kOK, setByHand.GetDSPFromAudioCustomFilter()->setBypass(true));
    Manager().ResetSoundSystem();
    ASSERT_NE(nullptr, enabled.GetDSPFromAudioCustomFilter());
    EXPECT_FALSE(Bypassed(enabled)) << "the new unit starts bypassed; the saved flag clears it";
    EXPECT_TRUE(Bypassed(disabled));
    EXPECT_TRUE(Bypassed(setByHand));
}

TEST_F(AudioCustomFilterTest, AFilterLeftOnADisabledListenerLetsItsUnitGoWithTheKit)
{
    AudioListener& listener = Listener(Vector3f::zero);
    MonoBehaviour& filter = AddFilter(listener.GetGameObject(), "Halving");
    listener.ApplyFilters();
    ASSERT_NE(nullptr, filter.GetDSPFromAudioCustomFilter());
    // Disabling takes the listener off the manager's list but leaves its filter's unit in place,
    // so the reset has to let go of a unit that no listed listener leads to.
    listener.SetEnabled(false);
    Manager().ResetSoundSystem();
    EXPECT_EQ(nullptr, filter.GetDSPFromAudioCustomFilter()) << "no unit of the closed kit is kept";

    // Enabled again, the listener hangs a unit of the running kit.
    listener.SetEnabled(true);
    ASSERT_NE(nullptr, filter.GetDSPFromAudioCustomFilter());
    EXPECT_EQ(&listener, filter.GetAudioCustomFilter()->GetListener());
}
