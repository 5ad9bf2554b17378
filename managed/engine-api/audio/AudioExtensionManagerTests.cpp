/*
 * Tests how the extension manager creates, plays, updates, stops and drops extensions, using real
 * audio sources and a listener. The recording classes take the place of plug-in extensions:
 * registered as managed classes, they are found by name through a descriptor and count the calls
 * they receive. The fixture empties the manager's static lists, and each test then adds the
 * definitions it needs or puts extensions in the active list itself. Some tests go through the
 * AudioSettings callbacks and others call the manager directly, and they check the counters, the
 * list size and m_UpdateIndex.
 */
#include "managed/engine-api/audio/AudioExtensionManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/MonoBehaviourBindings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/audio/AudioExtensionDescriptor.h"
#include "managed/engine-api/audio/AudioListener.h"
#include "managed/engine-api/audio/AudioSettings.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/audio/ListenerAudioExtension.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

namespace
{
using ExtensionManager = VorelEngine::AudioExtensionManager;
using ManagedListener = VorelEngine::AudioListener;
using ManagedSource = VorelEngine::AudioSource;
using VorelEngine::AudioExtensionDescriptor;
using VorelEngine::PropertyName;

// A source extension that counts what the manager asks of it and keeps the properties it was given.
struct RecordingSourceExtension : VorelEngine::SourceAudioExtension
{
    int32_t plays;
    int32_t stops;
    int32_t updates;
    int32_t writes;
    // Holds the value of the latest write only; `writes` tells whether there were more.
    float lastValue;
};
// The recorders are free functions that take the object as `self`; the class descriptions below
// bind them to method slots.
void RecordPlay(RecordingSourceExtension* self) { ++self->plays; }
void RecordStop(RecordingSourceExtension* self) { ++self->stops; }
void RecordUpdate(RecordingSourceExtension* self) { ++self->updates; }
void RecordWrite(RecordingSourceExtension* self, PropertyName, float value)
{
    ++self->writes;
    self->lastValue = value;
}

struct RecordingListenerExtension : VorelEngine::ListenerAudioExtension
{
    int32_t updates;
};
void RecordListenerUpdate(RecordingListenerExtension* self) { ++self->updates; }
}

// The name and namespace given here must agree with what the fixture's Descriptor builds, or the
// manager's look-up finds no class and makes no extension.
ORVANE_CLASS(RecordingSourceExtension, "VorelEngineTests.Audio", "RecordingSourceExtension", kTestScriptImage, VorelEngine::SourceAudioExtension)
{
    ORVANE_FIELD(plays, kOrvaneFieldPublic);
    ORVANE_FIELD(stops, kOrvaneFieldPublic);
    ORVANE_FIELD(updates, kOrvaneFieldPublic);
    ORVANE_FIELD(writes, kOrvaneFieldPublic);
    ORVANE_FIELD(lastValue, kOrvaneFieldPublic);
    // Each recorder takes over a virtual slot of the base class, so the manager's calls through a
    // SourceAudioExtension pointer reach it. With a wrong slot the counter would stay at 0.
    ORVANE_METHOD("WriteExtensionProperty", &RecordWrite, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotWriteExtensionProperty);
    ORVANE_METHOD("Play", &RecordPlay, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotPlay);
    ORVANE_METHOD("Stop", &RecordStop, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotStop);
    ORVANE_METHOD("ExtensionUpdate", &RecordUpdate, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotExtensionUpdate);
}

ORVANE_CLASS(RecordingListenerExtension, "VorelEngineTests.Audio", "RecordingListenerExtension", kTestScriptImage, VorelEngine::ListenerAudioExtension)
{
    ORVANE_FIELD(updates, kOrvaneFieldPublic);
    // Only the update slot is replaced; the other methods are those of ListenerAudioExtension.
    ORVANE_METHOD("ExtensionUpdate", &RecordListenerUpdate, kOrvaneInstance, VorelEngine::ListenerAudioExtension::kSlotExtensionUpdate);
}

namespace
{
// Sources with the sine clip under a listener, over an extension manager with empty lists. No
// plug-in is configured, so entries named with the empty text match.
class AudioExtensionManagerTest : public AudioSceneTest
{
protected:
    AudioExtensionManagerTest()
    {
        RegisterComponentBindings();
        RegisterMonoBehaviourBindings();
        RegisterApplicationBindings();
        // Must come before the Clear calls, because the lists are null until the static
        // constructor has run.
        OrvaneEnsureClassInitialized(OrvaneClassOf<ExtensionManager>());
        // The manager's state is static and outlives a test, so entries and active extensions from
        // an earlier test would otherwise still be there.
        ExtensionManager::m_ListenerSpatializerExtensionDefinitions->Clear();
        ExtensionManager::m_SourceSpatializerExtensionDefinitions->Clear();
        ExtensionManager::m_SourceAmbisonicDecoderExtensionDefinitions->Clear();
        ExtensionManager::m_SourceExtensionsToUpdate->Clear();
        ExtensionManager::m_NextStopIndex = 0;
        listener = &Listener(Vector3f::zero);
    }

    static OrvaneString* Text(const char* text) { return OrvaneNewString(text); }
    // Builds a descriptor for "VorelEngineTests.Audio.<className>". The class need not exist,
    // which lets a test register an entry that can't be served.
    static AudioExtensionDescriptor* Descriptor(const char* className)
    {
        auto* descriptor = OrvaneNew<AudioExtensionDescriptor>();
        descriptor->m_SecondName = Text("VorelEngineTests");
        descriptor->m_ThirdName = Text("Audio");
        descriptor->m_FirstName = Text(className);
        return descriptor;
    }
    static void AddSourceSpatializer(const char* className)
    {
        auto* entry = OrvaneNew<VorelEngine::AudioSpatializerExtensionDefinition>();
        entry->spatializerName = PropertyName::FromString(Text(""));
        entry->definition = Descriptor(className);
        ExtensionManager::m_SourceSpatializerExtensionDefinitions->Add(entry);
    }
    static void AddAmbisonicDecoder(const char* className)
    {
        auto* entry = OrvaneNew<VorelEngine::AudioAmbisonicExtensionDefinition>();
        entry->ambisonicPluginName = PropertyName::FromString(Text(""));
        entry->definition = Descriptor(className);
        ExtensionManager::m_SourceAmbisonicDecoderExtensionDefinitions->Add(entry);
    }

    // A playing source of its own.
    ManagedSource* PlayingSource(bool spatialize = false)
    {
        AudioSource& source = Source(Vector3f::zero);
        source.SetClip(&Clip());
        // With the flag off, as by default, playing makes no spatializer extension, so a test can
        // attach one of its own and know it is the only one.
        source.SetSpatialize(spatialize);
        ManagedSource* managed = Wrap<ManagedSource>(source);
        // Comes after the clip and the flag are set, because playing is what makes the manager
        // look for an extension.
        managed->Play();
        return managed;
    }
    // An extension made as a script would, on that source, already in the active list.
    RecordingSourceExtension* ActiveExtensionOn(ManagedSource* source)
    {
        auto* extension = reinterpret_cast<RecordingSourceExtension*>(
            VorelEngine::ScriptableObject::CreateInstance(System::TypeOf<RecordingSourceExtension>()));
        // Without a source the extension would count as not playing, and the first stop check to
        // reach it would drop it.
        extension->set_audioSource(source);
        ExtensionManager::AddExtensionToManager(extension);
        return extension;
    }
    template<class Managed>
    static Managed* Wrap(Object& native)
    {
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&native));
    }
    static int32_t ActiveCount() { return ExtensionManager::m_SourceExtensionsToUpdate->get_Count(); }
    // Stops the native source behind the wrapper without going through the managed Stop. The
    // manager finds out when a later stop check asks whether the source is playing.
    static void StopNative(ManagedSource* source) { static_cast<AudioSource*>(source->m_CachedPtr)->Stop(true); }

    AudioListener* listener = nullptr;
};
}

TEST_F(AudioExtensionManagerTest, WithoutEntriesNoExtensionIsMadeAndTheListStaysEmpty)
{
    LogRecorder log;
    // Spatialization is on, so the missing extension is due to the empty definition list and not
    // to the flag.
    ManagedSource* source = PlayingSource(true);
    EXPECT_EQ(nullptr, source->spatializerExtension);
    EXPECT_EQ(nullptr, Wrap<ManagedListener>(*listener)->spatializerExtension);
    VorelEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_EQ(0, ActiveCount());
    EXPECT_TRUE(log.entries.empty());
    const std::string raised = DescribeRaised([] { VorelEngine::AudioSettings::InvokeOnAudioSourcePlay(nullptr); });
    // rfind with position 0 matches only at the start, so this checks that the text begins with
    // the exception's name.
    EXPECT_EQ(0u, raised.rfind("System.NullReferenceException", 0)) << raised;
}

TEST_F(AudioExtensionManagerTest, APlayMakesTheExtensionOnceAndHandsItItsProperties)
{
    // The first entry matches the plug-in name but its class can't be found, so the search has to
    // move on to the second.
    AddSourceSpatializer("NoSuchExtension");
    AddSourceSpatializer("RecordingSourceExtension");
    AudioSource& native = Source(Vector3f::zero);
    native.SetClip(&Clip());
    native.SetSpatialize(true);
    const int32_t ownName = PropertyName::FromString(Text("RecordingSourceExtension")).id;
    const int32_t otherName = PropertyName::FromString(Text("OtherExtension")).id;
    // The properties have to be in place before the play, since they are handed over when the
    // extension is created. The one for another extension comes first, which shows that the
    // transfer skips it and still reaches index 1.
    native.AppendExtensionProperty(otherName, 1, 0.25f);
    native.AppendExtensionProperty(ownName, 2, 0.75f);

    ManagedSource* source = Wrap<ManagedSource>(native);
    source->Play();
    auto* extension = reinterpret_cast<RecordingSourceExtension*>(source->spatializerExtension);
    ASSERT_NE(nullptr, extension);
    EXPECT_EQ(OrvaneClassOf<RecordingSourceExtension>(), extension->klass);
    EXPECT_EQ(source, extension->get_audioSource());
    EXPECT_EQ(1, extension->writes);
    EXPECT_EQ(0.75f, extension->lastValue);
    EXPECT_EQ(1, native.GetNumExtensionProperties()) << "only its own properties were cleared";
    EXPECT_EQ(otherName, native.ReadExtensionName(0));
    EXPECT_EQ(1, extension->plays);
    // The first extension in an empty list gets position 0.
    EXPECT_EQ(0, extension->m_UpdateIndex);
    EXPECT_EQ(nullptr, source->ambisonicExtension) << "the clip is not ambisonic";

    // Once its channel started, a second play restarts it.
    Manager().Update();
    EXPECT_EQ(1, extension->updates);
    source->Play();
    EXPECT_EQ(extension, source->spatializerExtension);
    EXPECT_EQ(2, extension->plays);
    EXPECT_EQ(1, ActiveCount()) << "not added twice";

    // Stopped: the next update stops it and drops it; the source keeps it for its next play.
    source->Stop();
    VorelEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    // Updates run ahead of the stop checks, so the stopped extension is updated a second time
    // before it is stopped and dropped.
    EXPECT_EQ(2, extension->updates);
    EXPECT_EQ(1, extension->stops);
    EXPECT_EQ(0, ActiveCount());
    EXPECT_EQ(-1, extension->m_UpdateIndex);
    // The source still has its extension, so this play makes no new one; it is listed again
    // because its index went back to -1.
    source->Play();
    EXPECT_EQ(1, ActiveCount());
}

TEST_F(AudioExtensionManagerTest, APlayWithoutAClipRunsOnlyTheSpatializerStep)
{
    AddSourceSpatializer("RecordingSourceExtension");
    // A decoder entry is registered on purpose: the null ambisonicExtension below then shows that
    // the step was not taken, rather than that nothing could serve it.
    AddAmbisonicDecoder("RecordingSourceExtension");
    AudioSource& native = Source(Vector3f::zero);
    native.SetSpatialize(true);
    ManagedSource* source = Wrap<ManagedSource>(native);
    // Calls the play callback directly, with a source that has no clip.
    VorelEngine::AudioSettings::InvokeOnAudioSourcePlay(source);
    EXPECT_NE(nullptr, source->spatializerExtension);
    EXPECT_EQ(nullptr, source->ambisonicExtension);
    EXPECT_EQ(1, ActiveCount());
}

TEST_F(AudioExtensionManagerTest, EachUpdateChecksAnEighthPlusOneForStoppingRoundRobin)
{
    std::vector<ManagedSource*> sources;
    std::vector<RecordingSourceExtension*> extensions;
    // Nine extensions give 9 / 8 + 1 = 2 checks in the first pass, and eight still give 2 in the
    // second.
    for (int32_t i = 0; i < 9; ++i)
    {
        sources.push_back(PlayingSource());
        extensions.push_back(ActiveExtensionOn(sources.back()));
    }
    // The ninth stopped: it goes, the index wraps, and the second check looks at element 0.
    StopNative(sources[8]);
    // Starting at the last element makes the first check remove it. It is swapped with itself, the
    // count falls to 8, position 8 wraps to 0, and the second check finds element 0 playing and
    // moves on to 1.
    ExtensionManager::m_NextStopIndex = 8;
    ExtensionManager::Update();
    EXPECT_EQ(8, ActiveCount());
    EXPECT_EQ(1, extensions[8]->stops);
    EXPECT_EQ(-1, extensions[8]->m_UpdateIndex);
    EXPECT_EQ(1, ExtensionManager::m_NextStopIndex);
    // The stopped extension is included, as it was still in the list when the updates ran.
    for (RecordingSourceExtension* extension : extensions)
        EXPECT_EQ(1, extension->updates);

    // The second stopped: the last one takes its place and is checked next, so two checks move on by one.
    StopNative(sources[1]);
    ExtensionManager::Update();
    EXPECT_EQ(7, ActiveCount());
    // Extension 7 was last of eight and moved to position 1, so its own index must have been
    // rewritten along with the list.
    EXPECT_EQ(1, extensions[7]->m_UpdateIndex);
    EXPECT_EQ(extensions[7], ExtensionManager::m_SourceExtensionsToUpdate->get_Item(1));
    EXPECT_EQ(2, ExtensionManager::m_NextStopIndex);

    // All stopped: below eight one check per update, and removing the only one ends the pass.
    for (ManagedSource* source : sources)
        StopNative(source);
    // Seven are left, and 7 / 8 + 1 = 1, so each pass drops exactly one. The position stays at 2
    // while elements are moved into it, and wraps to 0 once only two remain.
    for (int32_t count = 6; count >= 0; --count)
    {
        ExtensionManager::Update();
        EXPECT_EQ(count, ActiveCount());
    }
    EXPECT_EQ(0, ExtensionManager::m_NextStopIndex);
}

TEST_F(AudioExtensionManagerTest, ShutdownStopsTheExtensionAndTakesItOffItsSource)
{
    ManagedSource* source = PlayingSource();
    RecordingSourceExtension* extension = ActiveExtensionOn(source);
    // ActiveExtensionOn only lists the extension, so the source's field is set by hand to give
    // Shutdown something to clear.
    source->spatializerExtension = extension;
    extension->Shutdown();
    EXPECT_EQ(1, extension->stops);
    EXPECT_EQ(0, ActiveCount());
    EXPECT_EQ(nullptr, source->spatializerExtension);
    // By now the extension is off the list and off its source; a second Shutdown must raise
    // nothing and only add one more stop.
    EXPECT_EQ("", DescribeRaised([&] { extension->Shutdown(); })) << "a second teardown only stops it again";
    EXPECT_EQ(2, extension->stops);
}

TEST_F(AudioExtensionManagerTest, TheCurrentListenerIsUpdatedThroughItsExtension)
{
    // Built by hand because the fixture's helper adds to the source list, while the listener has a
    // list of its own.
    auto* entry = OrvaneNew<VorelEngine::AudioSpatializerExtensionDefinition>();
    entry->spatializerName = PropertyName::FromString(Text(""));
    entry->definition = Descriptor("RecordingListenerExtension");
    ExtensionManager::m_ListenerSpatializerExtensionDefinitions->Add(entry);
    ManagedListener* managed = Wrap<ManagedListener>(*listener);
    // The first pass creates the listener's extension and updates it at once; the second must find
    // the same object again, so its counter reaches 2. A new object on each pass would show 1.
    ExtensionManager::Update();
    ExtensionManager::Update();
    auto* extension = reinterpret_cast<RecordingListenerExtension*>(managed->spatializerExtension);
    ASSERT_NE(nullptr, extension);
    EXPECT_EQ(managed, extension->get_audioListener());
    EXPECT_EQ(2, extension->updates);
}
