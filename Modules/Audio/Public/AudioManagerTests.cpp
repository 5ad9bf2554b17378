/*
 * Drives the audio manager through start-up, setting changes, device changes, pauses, plug-ins and
 * its object lists, and checks the clock, the logs and the notifications that come out. A typical
 * test edits the simulated host devices, calls Start, pumps blocks to move the mix, and calls
 * Update where the manager should react. The device table, the native plug-in list, the global
 * callbacks, the plug-in probe and the behaviour journal outlive a single test, so tests reset or
 * clear what they use. Two further groups use the module interface with no fixture, to see its
 * answers without a manager, and check the registered types.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioHostState.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioTestSupport.h"
#include "Modules/Audio/Public/IAudio.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ObjectRoundTrip.h"
#include "Runtime/Testing/RecordingBehaviour.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/ScopedManager.h"
#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

using namespace AudioKit;

namespace
{
// A managed extension whose update does nothing but count. The class block below puts CountUpdate
// in the base's ExtensionUpdate slot, so a call through that slot lands here.
struct UpdateCountingExtension : VorelEngine::SourceAudioExtension
{
    // Read as a count from zero right after OrvaneNew; no code here sets it.
    int32_t updates;
};
void CountUpdate(UpdateCountingExtension* self) { ++self->updates; }
}

ORVANE_CLASS(UpdateCountingExtension, "VorelEngineTests", "UpdateCountingExtension", kTestScriptImage, VorelEngine::SourceAudioExtension)
{
    ORVANE_FIELD(updates, kOrvaneFieldPublic);
    ORVANE_METHOD("ExtensionUpdate", &CountUpdate, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotExtensionUpdate);
}

namespace
{
// An audio manager in its slot over the fixture's scripting, on the kit's no-sound output with
// the host's devices as each test sets them.
class AudioManagerTest : public ::testing::Test
{
protected:
    AudioManagerTest() { ResetHostAudioDevices(); }
    ~AudioManagerTest() override
    {
        // The destructor body runs before member destructors, so the manager still has its slot
        // and scripting while it shuts down. Some tests have already cleaned up by then, so a
        // second call has to be harmless.
        manager.Get().CleanupBeforeDestroy();
        ResetHostAudioDevices();
    }

    AudioManager& Manager() { return manager.Get(); }
    void Start()
    {
        // Tests that need other settings make these two calls themselves and put the setters
        // between them, because AwakeFromLoad starts the kit from the stored values.
        Manager().Reset();
        Manager().AwakeFromLoad(0);
    }
    // Pumps blocks of the running mix on a thread of its own, as the device would.
    std::vector<float> Pump(uint32_t blocks)
    {
        // Call only with a kit running, since GetFMODSystem is null otherwise. The length is asked
        // for on each call because a reset can change it.
        return PumpKitBlocks(Manager().GetFMODSystem(), static_cast<uint32_t>(Manager().GetDSPBufferSize()), blocks);
    }
    ManagedModuleFixtureCalls& Calls() { return GetManagedModuleFixtureCalls(); }
    // Counts the managed audio updates through an extension without a source in the active list:
    // each update runs it, the first also drops it.
    UpdateCountingExtension* CountManagedUpdates()
    {
        auto* extension = OrvaneNew<UpdateCountingExtension>();
        // An index of -1 means the extension is in no list. Dropping it puts -1 back, which a
        // later test uses to see that it was dropped.
        extension->m_UpdateIndex = -1;
        VorelEngine::AudioExtensionManager::AddExtensionToManager(extension);
        return extension;
    }

    ScopedFixtureMonoManager scripting;
    ScopedManager<AudioManager, kAudioManagerSlot> manager;
};

bool HasMessage(const LogRecorder& log, const char* prefix)
{
    // Matching by prefix lets the tests leave out the variable tail of a message.
    return !log.WithPrefix(prefix).empty();
}

DSP* OutputOf(DSP* unit)
{
    DSP* output = nullptr;
    // A unit without an output gives null here instead of an error code, so a broken chain shows
    // up as a failed pointer comparison.
    return unit->getOutput(0, &output, nullptr) == kOK ? output : nullptr;
}

DSP* HeadOf(ChannelGroup* group)
{
    DSP* head = nullptr;
    group->getDSPHead(&head);
    return head;
}
}

// Checks the wiring as two chains: each UseVolume group feeds its IgnoreVolume group, and both
// IgnoreVolume groups feed the same unit below the master's head. Volume set on a UseVolume group
// therefore leaves sound that enters at the IgnoreVolume group untouched.
TEST_F(AudioManagerTest, StartUpHangsTheFourGroupsUnderTheMasterDSP)
{
    Start();
    ASSERT_NE(nullptr, Manager().GetFMODSystem());
    DSP* master = HeadOf(Manager().GetChannelGroup_FMODMaster());
    EXPECT_EQ(Manager().GetMasterDSP(), master);
    DSP* masterMix = nullptr;
    // The groups do not connect to the master head itself but to its first input, so that unit is
    // the one to compare with.
    master->getInput(0, &masterMix, nullptr);
    EXPECT_EQ(HeadOf(Manager().GetChannelGroup_FX_IgnoreVolume()), OutputOf(HeadOf(Manager().GetChannelGroup_FX_UseVolume())));
    EXPECT_EQ(HeadOf(Manager().GetChannelGroup_NoFX_IgnoreVolume()), OutputOf(HeadOf(Manager().GetChannelGroup_NoFX_UseVolume())));
    EXPECT_EQ(masterMix, OutputOf(HeadOf(Manager().GetChannelGroup_FX_IgnoreVolume())));
    EXPECT_EQ(masterMix, OutputOf(HeadOf(Manager().GetChannelGroup_NoFX_IgnoreVolume())));
    char name[32];
    Manager().GetChannelGroup_FX_UseVolume()->getName(name, sizeof(name));
    EXPECT_STREQ("FX_UseVol", name);
    Manager().GetChannelGroup_NoFX_IgnoreVolume()->getName(name, sizeof(name));
    EXPECT_STREQ("NoFX_IgnoreVol", name);
    float volume = 0.0f;
    Manager().GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(1.0f, volume);
}

// The host's driver reports mode 2 here, so a request for 6 starts as 2, while 1 is already within
// reach and stays. Mode 7 is passed on unchanged.
TEST_F(AudioManagerTest, SpeakerModeIsReducedToTheDriversUnlessItIsSeven)
{
    const struct
    {
        int32_t requested;
        int32_t active;
    } cases[] = { { 6, 2 }, { 7, 7 }, { 1, 1 } };
    for (const auto& item : cases)
    {
        // Each case needs a new start. On the first pass there is no kit yet, so cleanup must also
        // work on a manager that was never started.
        Manager().CleanupBeforeDestroy();
        Manager().Reset();
        Manager().SetSpeakerMode(item.requested);
        Manager().AwakeFromLoad(0);
        int32_t started = 0;
        Manager().GetFMODSystem()->getSpeakerMode(&started);
        EXPECT_EQ(item.active, started) << item.requested;
        // Mode 7 still ends in two output channels; only mode 1 gives one.
        EXPECT_EQ(item.requested == 1 ? 1 : 2, Manager().GetFMODSystem()->GetOutputChannels()) << item.requested;
    }
}

// With 44100 and 48000 both refused, the start walks down the whole ladder: requested rate, then
// 48000, then the driver's own 32000.
TEST_F(AudioManagerTest, ARefusedRateFallsBackToTheKitsThenTheControlPanelRate)
{
    DriverInfo& driver = GetHostAudioDevices().drivers[0];
    driver.refusedRates[0] = 44100;
    driver.refusedRates[1] = 48000;
    driver.controlPanelRate = 32000;
    // The recorder has to exist before AwakeFromLoad, which logs the fallbacks.
    LogRecorder log;
    Manager().Reset();
    Manager().SetSampleRate(44100);
    Manager().AwakeFromLoad(0);
    EXPECT_TRUE(HasMessage(log, "FMOD failed to set the software format to the custom sample rate 44100, trying software fallback rate 48000"));
    EXPECT_TRUE(HasMessage(log, "FMOD failed to set the software format to the previously acquired software sample rate 48000, trying device driver's system output rate 32000"));
    EXPECT_TRUE(HasMessage(log, "Forced to initialize FMOD to to the device driver's system output rate 32000"));
    // Two refused rates and the final forced choice make three warnings, so a repeated or extra
    // attempt would show up here.
    EXPECT_EQ(3u, log.OfType(kLogTypeWarning).size());
    EXPECT_EQ(32000, Manager().GetOutputSampleRate());
}

// The block length the kit really started with is written back to the setting. Were the setting to
// differ from the running value, the next AwakeFromLoad would take it for a change and reset the
// kit.
TEST_F(AudioManagerTest, TheStartedBlockLengthIsKeptSoASecondAwakeDoesNotReset)
{
    GetHostAudioDevices().defaultBlockLength = 512;
    Start();
    EXPECT_EQ(512, Manager().GetDSPBufferSizeSetting());
    AudioKit::System* running = Manager().GetFMODSystem();
    Pump(2);
    Manager().AwakeFromLoad(0);
    EXPECT_EQ(0, Calls().audioConfigurationChanged);
    EXPECT_EQ(running, Manager().GetFMODSystem());
    // Two blocks of 512 give 1024. The clock still holding them shows that the second awake left
    // the kit running.
    EXPECT_EQ(1024u, Manager().GetDSPClock());

    // A changed rate resets the kit and tells scripts once, device unchanged.
    Manager().SetSampleRate(44100);
    Manager().AwakeFromLoad(0);
    EXPECT_EQ(1, Calls().audioConfigurationChanged);
    EXPECT_FALSE(Calls().lastDeviceWasChanged);
    EXPECT_EQ(44100, Manager().GetOutputSampleRate());
    // The reset starts the clock again from zero, so times taken before it can't be compared with
    // times after it.
    EXPECT_EQ(0u, Manager().GetDSPClock());
}

TEST_F(AudioManagerTest, WhenEveryOutputFailsAudioIsDisabled)
{
    // All bits set makes each output type fail, the no-sound one included, so the start has
    // nothing left to fall back to.
    GetHostAudioDevices().failingOutputs = ~0u;
    LogRecorder log;
    Start();
    EXPECT_TRUE(HasMessage(log, "Unable to initalize any audio device (even FMOD nosound device)"));
    EXPECT_EQ(nullptr, Manager().GetFMODSystem());
    // True although the test never set the disable flag: a failed start counts as disabled too.
    EXPECT_TRUE(Manager().IsAudioDisabled());
}

// Out-of-range values are clamped, not refused. Mode 0 becomes 1 and 9 becomes 7, voice counts 0
// and 300 become 1 and 255, and a rate of 200000 is cut to 96000, while 22050 passes through.
TEST_F(AudioManagerTest, StoredSettingsAreKeptInRange)
{
    const struct
    {
        int32_t speakerMode, sampleRate, realVoices;
        int32_t keptMode, keptRate, keptVoices;
    } cases[] = { { 0, 200000, 0, 1, 96000, 1 }, { 9, 22050, 300, 7, 22050, 255 } };
    for (const auto& item : cases)
    {
        Manager().SetSpeakerMode(item.speakerMode);
        Manager().SetSampleRate(item.sampleRate);
        Manager().SetRealVoiceCount(item.realVoices);
        Manager().CheckConsistency();
        EXPECT_EQ(item.keptMode, Manager().GetSpeakerModeSetting());
        EXPECT_EQ(item.keptRate, Manager().GetSampleRateSetting());
        EXPECT_EQ(item.keptVoices, Manager().GetRealVoiceCountSetting());
    }
}

TEST_F(AudioManagerTest, SettingsGoThroughEverySerializerInTheirStoredLayout)
{
    Manager().Reset();
    Manager().SetVolume(0.5f);
    Manager().SetSpeakerMode(5);
    Manager().SetSampleRate(44100);
    Manager().SetRealVoiceCount(12);
    Manager().SetSpatializerPlugin("Spat");
    Manager().SetDisableAudio(true);
    // Joins the settings into one string, so that the copy read back can be compared with the
    // source in one step. A setting left out here is not compared.
    auto describe = [](AudioManager& m) {
        return std::to_string(m.GetVolume()) + " " + std::to_string(m.GetSpeakerModeSetting()) + " " + std::to_string(m.GetSampleRateSetting()) + " "
            + std::to_string(m.GetRealVoiceCountSetting()) + " " + m.GetSpatializerPluginSetting().c_str() + " " + std::to_string(m.IsAudioDisabled());
    };
    // Produces an empty manager for each copy to be read into, so values can't survive from the
    // original.
    auto make = [] { return static_cast<AudioManager*>(Object::Produce(&AudioManager::s_TypeRecord, &AudioManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    CheckObjectThroughEverySerializer(Manager(), make, describe);

    // Eight 32-bit settings, two strings each padded to 4 bytes, the two bools padded to 4.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(Manager());
    // The 48 bytes are 32 for the eight settings, 8 for the length and text of "Spat", 4 for the
    // length of the empty second string, and 4 for the bools with padding. Counting from the end
    // skips whatever the base classes write in front.
    ASSERT_GE(bytes.size(), 48u);
    const uint8_t* settings = bytes.data() + bytes.size() - 48;
    int32_t speakerMode = 0, nameLength = 0;
    // Offset 12 is the fourth 32-bit setting; offset 32 is the first string's length, right after
    // the eight settings.
    std::memcpy(&speakerMode, settings + 12, 4);
    std::memcpy(&nameLength, settings + 32, 4);
    EXPECT_EQ(5, speakerMode);
    EXPECT_EQ(4, nameLength);
    EXPECT_EQ(0, std::memcmp(settings + 36, "Spat", 4));
    EXPECT_EQ(1, settings[44]);
    EXPECT_EQ(1, settings[45]);
    // Bytes 44 and 45 are the two bools, so byte 46 is padding and must be written as zero.
    EXPECT_EQ(0, settings[46]);
}

// With audio disabled the getters must answer without a kit. Most give zero or null, but the
// speaker mode still reports two channels, so callers that size buffers from it get a usable
// number.
TEST_F(AudioManagerTest, DisabledAudioNeverStartsTheKit)
{
    Manager().Reset();
    Manager().SetDisableAudio(true);
    Manager().AwakeFromLoad(0);
    UpdateCountingExtension* counter = CountManagedUpdates();
    Manager().Update();
    EXPECT_EQ(nullptr, Manager().GetFMODSystem());
    EXPECT_EQ(0u, Manager().GetDSPClock());
    EXPECT_EQ(0, Manager().GetOutputSampleRate());
    EXPECT_EQ(0, Manager().GetDSPBufferSize());
    EXPECT_EQ(0, Manager().GetNumDrivers());
    EXPECT_EQ(2, Manager().GetSpeakerModeChannelCount());
    // Update returns without the managed pass when no kit runs.
    EXPECT_EQ(0, counter->updates);
    // No update ran to drop the extension, so the test takes it out itself.
    VorelEngine::AudioExtensionManager::RemoveExtensionFromManager(counter);
}

namespace
{
// Set to zero by the test before it registers the callback.
int s_NativeNotifications = 0;
void ReconfigureAgain(void* userData)
{
    ++s_NativeNotifications;
    AudioManager* manager = static_cast<AudioManager*>(userData);
    // Switches between two rates so that the setting differs from the running one each time. With
    // an equal rate AwakeFromLoad would not reset, and the nesting would end by itself.
    manager->SetSampleRate(manager->GetSampleRateSetting() == 44100 ? 22050 : 44100);
    manager->AwakeFromLoad(0);
}
}

// Trace: the change to 32000 notifies, the callback sets 44100 and notifies again, the nested
// callback sets 22050, and the third notification is refused with one log message. Native
// callbacks and scripts are each told twice.
TEST_F(AudioManagerTest, AThirdNestedNotificationIsRefused)
{
    Start();
    s_NativeNotifications = 0;
    // Registered after Start, so only the change made below is counted.
    GetGlobalCallbacks().audioConfigurationChanged.Register(nullptr, ReconfigureAgain, &Manager());
    LogRecorder log;
    Manager().SetSampleRate(32000);
    Manager().AwakeFromLoad(0);
    // The registration holds a pointer to this fixture's manager, so it must go before the fixture
    // does.
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(ReconfigureAgain, &Manager());
    EXPECT_EQ(2, s_NativeNotifications);
    EXPECT_EQ(2, Calls().audioConfigurationChanged);
    EXPECT_EQ(1u, log.WithPrefix("It appears that OnAudioConfigurationChanged is being called recursively").size());
}

// Two separate flags pause the mix, and ticks count while at least one is set. The blocks pumped
// are 2 with the first flag, 1 with both and 3 with the second, which makes 6; the single blocks
// before and after are not counted.
TEST_F(AudioManagerTest, PausedTicksRunFromTheFirstFlagSetToTheLastCleared)
{
    GetHostAudioDevices().defaultBlockLength = 1024;
    Start();
    Pump(1);
    Manager().SetPause(true);
    Pump(2);
    Manager().SetPlayerPause(true);
    Pump(1);
    Manager().SetPause(false);
    Pump(3);
    Manager().SetPlayerPause(false);
    Pump(1);
    EXPECT_EQ(6u * 1024u, Manager().GetPausedTicks());
}

TEST_F(AudioManagerTest, TenBlocksAdvanceTheDSPClockAndTheHostState)
{
    GetHostAudioDevices().defaultBlockLength = 1024;
    Start();
    // The host state is global and not reset by the fixture, so the test compares against its
    // earlier value and not against zero.
    const uint64_t before = GetAudioHostState().dspClock.load();
    Pump(10);
    EXPECT_EQ(10240u, Manager().GetDSPClock());
    EXPECT_EQ(before + 10240u, GetAudioHostState().dspClock.load());
    Manager().SetPlayerPause(true);
    UpdateCountingExtension* counter = CountManagedUpdates();
    Manager().Update();
    // Shows that the state carries the pause flag next to the mark for a completed update.
    EXPECT_EQ(kAudioHostUpdated | kAudioHostPlayerPaused, GetAudioHostState().flags.load());
    EXPECT_EQ(1024u, GetAudioHostState().mixerBlockLength);
    // The managed pass runs in spite of the player pause.
    EXPECT_EQ(1, counter->updates);
    EXPECT_EQ(-1, counter->m_UpdateIndex) << "its missing source stopped it";
}

namespace
{
void TwoDrivers()
{
    HostAudioDevices& devices = GetHostAudioDevices();
    // Copying the first driver gives the second valid capabilities; only the name and the GUID
    // then have to differ, so that a lookup by GUID finds index 1.
    devices.drivers[1] = devices.drivers[0];
    std::strcpy(devices.drivers[1].name, "Headphones");
    devices.drivers[1].guid[0] = 0x11;
    devices.driverCount = 2;
}
}

// Selecting a device and being told that the list changed both take effect at the next Update,
// which is why each step below is followed by one.
TEST_F(AudioManagerTest, ADeviceListChangeFollowsTheCurrentDevice)
{
    TwoDrivers();
    Start();
    const uint8_t* headphones = GetHostAudioDevices().drivers[1].guid;
    ASSERT_TRUE(Manager().SetOutputDeviceByGUID(headphones));
    // The selection made above is reported here, once, as a device change.
    Manager().Update();
    EXPECT_EQ(1, Calls().audioConfigurationChanged);
    EXPECT_TRUE(Calls().lastDeviceWasChanged);

    NotifyDeviceListChanged();
    // Both drivers are still present, yet the notice alone is enough for another reported change.
    Manager().Update();
    EXPECT_EQ(2, Calls().audioConfigurationChanged);
    EXPECT_TRUE(Calls().lastDeviceWasChanged);

    // The headphones leave: the warning, then a reset in the same update, told as no device change.
    GetHostAudioDevices().driverCount = 1;
    // Created only now, so the warning it finds must come from the removal.
    LogRecorder log;
    NotifyDeviceListChanged();
    Manager().Update();
    EXPECT_TRUE(HasMessage(log, "Default audio device was changed, but the audio system failed to initialize it."));
    EXPECT_EQ(3, Calls().audioConfigurationChanged);
    EXPECT_FALSE(Calls().lastDeviceWasChanged);
}

// A driver that can be found but refuses to be selected leaves driver 0 in use, and the call
// returns false.
TEST_F(AudioManagerTest, ARefusedDriverSelectionKeepsThePreviousDriver)
{
    TwoDrivers();
    GetHostAudioDevices().drivers[1].selectResult = kErrOutputDriverCall;
    Start();
    EXPECT_FALSE(Manager().SetOutputDeviceByGUID(GetHostAudioDevices().drivers[1].guid));
    // Starts at -1 so that the 0 expected below must have been written by getDriver.
    int32_t driver = -1;
    Manager().GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(0, driver);
    // A null GUID is a valid request and succeeds even after the failed selection.
    EXPECT_TRUE(Manager().SetOutputDeviceByGUID(nullptr));
}

TEST_F(AudioManagerTest, ThePlayerPauseReachesTheManagerThroughTheModule)
{
    Start();
    ScopedManager<BuildSettings, kBuildSettingsSlot> build;
    // This is the player loop's free function, not the manager's method, so the flag has to travel
    // through the audio module to reach the manager.
    SetPlayerPause(kPlayerPausedByApplication, false);
    EXPECT_TRUE(Manager().GetPlayerPause());
    SetPlayerPause(kPlayerRunning, false);
    EXPECT_FALSE(Manager().GetPlayerPause());
}

// Uses no fixture, so the slot is empty. Queries then give false, zero or "disabled", and calls
// without a result return quietly.
TEST(AudioModule, AnswersNeutrallyBeforeTheManagersLoad)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    // Guards the test's premise: with a manager in the slot, the answers below would come from it.
    ASSERT_EQ(nullptr, GetAudioManagerPtr());
    const uint8_t guid[16] = { 1 };
    EXPECT_FALSE(audio->SetOutputDeviceByGUID(guid));
    EXPECT_EQ(0, audio->GetNumDrivers());
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(0u, audio->GetDSPClock());
    audio->DestroyScriptFilter(nullptr);
    audio->Update();
}

// Looks types up by their persistent ID, the number stored data refers to, so a changed ID breaks
// existing content. Bases are compared by record address, which means that a second record of the
// same name would not pass.
TEST(AudioModule, RegistersItsClassesUnderTheirBases)
{
    const struct
    {
        PersistentTypeID id;
        const char* name;
        const TypeRecord* base;
        bool isAbstract;
    } kCases[] = {
        { 180, "AudioBehaviour", &Behaviour::s_TypeRecord, true },
        { 271, "SampleClip", &NamedObject::s_TypeRecord, false },
        { 83, "AudioClip", &SampleClip::s_TypeRecord, false },
        { 81, "AudioListener", &AudioBehaviour::s_TypeRecord, false },
        { 11, "AudioManager", &GlobalGameManager::s_TypeRecord, false },
    };
    for (const auto& expected : kCases)
    {
        const TypeRecord* record = FindTypeByPersistentID(expected.id);
        ASSERT_NE(nullptr, record) << expected.name;
        EXPECT_STREQ(expected.name, record->className);
        EXPECT_STREQ("Audio", record->moduleName) << expected.name;
        EXPECT_EQ(expected.base, record->base) << expected.name;
        EXPECT_EQ(expected.isAbstract, record->isAbstract) << expected.name;
    }
}

// --- effect plug-ins ---

namespace
{
// Collects what the plug-in callbacks were given. The side-chain value starts at -1, which differs
// from both the 0 and the 1 that the test expects to see.
struct PluginProbe
{
    uint32_t stateSize = 0, version = 0, rate = 0, blockLength = 0;
    uint64_t clock = 0;
    float sideChainSeen = -1.0f;
    int processCalls = 0;
};
PluginProbe s_Probe;

// Copies the state as it is at creation, which shows that the host fills these fields before it
// calls create. Returning 0 reports success.
int32_t ProbeCreate(EffectPluginInstanceState* state)
{
    s_Probe.stateSize = state->stateSize;
    s_Probe.version = state->hostVersion;
    s_Probe.rate = state->sampleRate;
    s_Probe.blockLength = state->blockLength;
    s_Probe.clock = state->currentClock;
    return 0;
}

int32_t ProbeProcess(EffectPluginInstanceState* state, float* in, float* out, uint32_t length, int32_t channels, int32_t)
{
    ++s_Probe.processCalls;
    // Reads the side chain without a check, so use this callback only on a DSP created with a
    // side-chain buffer.
    s_Probe.sideChainSeen = state->sideChainBuffer[0];
    // Samples are interleaved, so the size is frames times channels.
    std::memcpy(out, in, sizeof(float) * length * channels);
    return 0;
}

// A nonzero result means failure; the kit's caller sees it as kErrUnsupported.
int32_t Failing(EffectPluginInstanceState*, int32_t, float) { return 1; }

EffectPluginDescriptor Descriptor(const char* name, uint32_t flags)
{
    // Zeroing leaves the callbacks null and, as strncpy copies at most size minus one characters,
    // keeps the name terminated even when it is cut.
    EffectPluginDescriptor descriptor {};
    descriptor.descriptorSize = sizeof(EffectPluginDescriptor);
    descriptor.parameterSize = sizeof(EffectPluginParameter);
    descriptor.flags = flags;
    std::strncpy(descriptor.name, name, sizeof(descriptor.name) - 1);
    return descriptor;
}

// Both libraries define "Echo", which lets the listing test check duplicates. The descriptors are
// static because the pointer tables below refer to them.
EffectPluginDescriptor s_LibraryA[2] = { Descriptor("Echo", 0), Descriptor("Spatial", kEffectPluginSpatializer) };
EffectPluginDescriptor s_LibraryB[1] = { Descriptor("Echo", 0) };
EffectPluginDescriptor* s_PointersA[2] = { &s_LibraryA[0], &s_LibraryA[1] };
EffectPluginDescriptor* s_PointersB[1] = { &s_LibraryB[0] };
// A library's entry point hands over its table of descriptor pointers and returns how many there
// are.
int32_t LibraryA(void** definitions)
{
    *definitions = s_PointersA;
    return 2;
}
int32_t LibraryB(void** definitions)
{
    *definitions = s_PointersB;
    return 1;
}
}

// Follows one descriptor from holder to DSP, then through the mix. The state given to create must
// already hold the kit's rate, block length and clock.
TEST_F(AudioManagerTest, APluginDescriptorBecomesAKitDSPWithAFilledState)
{
    GetHostAudioDevices().defaultBlockLength = 256;
    Start();
    Pump(2);
    EffectPluginParameter parameter {};
    std::strcpy(parameter.name, "Gain");
    parameter.max = 1.0f;
    EffectPluginDescriptor descriptor = Descriptor("Probe", kEffectPluginSideChainTarget);
    descriptor.create = ProbeCreate;
    descriptor.process = ProbeProcess;
    descriptor.parameterCount = 1;
    descriptor.parameters = &parameter;
    descriptor.setFloatParameter = Failing;
    EffectPluginHolder* holder = BuildEffectPluginHolder(descriptor);
    // 256 frames of two channels, filled with ones so that a cleared buffer can be told from an
    // untouched one.
    std::vector<float> sideChain(256 * 2, 1.0f);
    // Must come before the DSP is created, because create writes into the probe.
    s_Probe = PluginProbe();
    DSP* dsp = CreateEffectPluginDSP(holder, Manager().GetFMODSystem(), nullptr, sideChain.data(), nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    EXPECT_EQ(80u, s_Probe.stateSize);
    EXPECT_EQ(0x10402u, s_Probe.version);
    EXPECT_EQ(48000u, s_Probe.rate);
    EXPECT_EQ(256u, s_Probe.blockLength);
    // Two blocks of 256 were pumped before creation, so the plug-in starts with the clock at 512
    // and not at zero.
    EXPECT_EQ(512u, s_Probe.clock);
    EXPECT_EQ(kErrUnsupported, dsp->setParameter(0, 0.5f));

    // Processed every block, the side chain is cleared after each call; first or after a pause, before.
    Manager().GetChannelGroup_FX_UseVolume()->addDSP(dsp, nullptr);
    // The DSP's first block: the ones in the buffer count as stale and are cleared before the
    // call, so the plug-in sees 0.
    Pump(1);
    EXPECT_EQ(0.0f, s_Probe.sideChainSeen);
    // Refilled because the buffer was cleared. The next block follows directly on the last one, so
    // this time the ones reach the plug-in.
    sideChain.assign(sideChain.size(), 1.0f);
    Pump(1);
    EXPECT_EQ(1.0f, s_Probe.sideChainSeen);
    dsp->setActive(false);
    // Three blocks pass without a process call. After this gap the refilled buffer counts as stale
    // again and is cleared first.
    Pump(3);
    dsp->setActive(true);
    sideChain.assign(sideChain.size(), 1.0f);
    Pump(1);
    EXPECT_EQ(0.0f, s_Probe.sideChainSeen);
    // One call for each of the three active pumps and none for the three blocks spent inactive.
    EXPECT_EQ(3, s_Probe.processCalls);
    EXPECT_EQ(0.0f, sideChain[0]);

    // The DSP was made from the holder's descriptor, so it is released first.
    dsp->release();
    ReleaseEffectPluginHolder(holder);
}

TEST_F(AudioManagerTest, APluginWithoutProcessPassesItsInputAndAnswersZero)
{
    Start();
    // The descriptor has no callbacks at all, so creation and mixing both have to cope with null
    // ones.
    EffectPluginHolder* holder = BuildEffectPluginHolder(Descriptor("Silent", 0));
    DSP* dsp = CreateEffectPluginDSP(holder, Manager().GetFMODSystem(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    Manager().GetChannelGroup_FMODMaster()->addDSP(dsp, nullptr);
    const uint64_t before = Manager().GetDSPClock();
    Pump(1);
    // The clock moving on by exactly one block shows that the mix ran with this DSP at the master.
    EXPECT_EQ(before + static_cast<uint64_t>(Manager().GetDSPBufferSize()), Manager().GetDSPClock());
    dsp->release();
    ReleaseEffectPluginHolder(holder);
}

TEST_F(AudioManagerTest, PluginListingFollowsTheLibraries)
{
    Start();
    // The plug-in list is global, so the test clears it before and after, both to start from a
    // known list and to leave none of its own entries behind.
    ClearNativePlugins();
    AddNativePlugin({ nullptr, nullptr, nullptr, LibraryA });
    AddNativePlugin({ nullptr, nullptr, nullptr, LibraryB });
    int32_t count = 0;
    EffectPluginHolder** holders = ListEffectPlugins(&count);
    // Three descriptors are offered, but the second "Echo" is skipped, which leaves Echo and
    // Spatial in library order.
    ASSERT_EQ(2, count);
    EXPECT_STREQ("Echo", holders[0]->wrapper->descriptor.name);
    EXPECT_STREQ("Spatial", holders[1]->wrapper->descriptor.name);

    Manager().SetSpatializerPlugin("Spatial");
    EXPECT_EQ(holders[1], FindSpatializerPlugin());
    Manager().SetSpatializerPlugin("Echo");
    // The name alone is not enough: "Echo" exists but lacks the spatializer flag, so nothing is
    // found.
    EXPECT_EQ(nullptr, FindSpatializerPlugin());

    ClearNativePlugins();
    AddNativePlugin({ nullptr, nullptr, nullptr, LibraryB });
    // The array is fetched again, because the listing follows the libraries now loaded and earlier
    // holders may no longer apply.
    holders = ListEffectPlugins(&count);
    ASSERT_EQ(1, count);
    EXPECT_STREQ("Echo", holders[0]->wrapper->descriptor.name);
    ClearNativePlugins();
}

// --- lists of sources, listeners and mixers ---

namespace
{
// Behaviours that write "<label>:update" and "<label>:fixed" into one journal, linked into the
// manager's lists through nodes the test owns.
class AudioListsTest : public AudioManagerTest
{
protected:
    ~AudioListsTest() override
    {
        // Nodes are unlinked before the objects they point to are destroyed. This body runs before
        // the base destructor, so the manager is still alive. Nodes that a cleanup has already
        // unlinked go through here as well.
        for (ListNode& node : nodes)
            node.RemoveFromList();
        for (Object* object : objects)
            Object::DestroySingleObject(object);
    }
    ListNode& Entry(const char* label)
    {
        RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(
            Object::Produce(&RecordingBehaviour::s_TypeRecord, &RecordingBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->m_Label = label;
        objects.push_back(behaviour);
        // Returns a reference that stays valid when more entries are added, because appending to a
        // deque does not move its elements.
        nodes.emplace_back(behaviour);
        return nodes.back();
    }
    template<class T>
    T& Produce()
    {
        T* object = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        objects.push_back(object);
        return *object;
    }

    // Must not become a vector: the manager's lists link to the nodes' addresses, and growth would
    // move them. Order is creation order, so nodes[0] is the first entry made.
    std::deque<ListNode> nodes;
    std::vector<Object*> objects;
};
}

TEST_F(AudioListsTest, UpdateAndFixedUpdateVisitListenersThenSourcesInListOrder)
{
    // The journal is static and may hold lines from an earlier test.
    RecordingBehaviour::Journal().clear();
    Manager().AddAudioSource(Entry("s1"));
    Manager().AddAudioListener(Entry("l1"));
    Manager().AddAudioSource(Entry("s2"));
    ListNode& l2 = Entry("l2");
    Manager().AddAudioListener(l2);
    Manager().Update();
    Manager().FixedUpdate();
    EXPECT_TRUE(RecordingBehaviour::Journal().empty()) << "no kit running: no pass";

    Start();
    Manager().AddAudioListener(nodes[0]);   // s1 moves from the sources to the end of the listeners
    Manager().Update();
    Manager().FixedUpdate();
    // A node is in one list at a time, so adding s1 as a listener takes it out of the sources. The
    // listeners are then l1, l2, s1 and the sources just s2, and both passes visit them in that
    // order.
    const std::vector<std::string> expected = { "l1:update", "l2:update", "s1:update", "s2:update", "l1:fixed", "l2:fixed", "s1:fixed", "s2:fixed" };
    EXPECT_EQ(RecordingBehaviour::Journal(), expected);
    EXPECT_EQ(Manager().GetCurrentListener(), nodes[0].data) << "the last listed listener is current";
}

TEST_F(AudioListsTest, ScheduledSourcesLeaveTheQueueAtTheNextUpdate)
{
    Start();
    AudioSource& source = Produce<AudioSource>();
    // Two nodes for one source, because being active and being scheduled are separate lists and a
    // node can only be in one.
    ListNode active(&source), scheduled(&source);
    Manager().AddAudioSource(active);
    Manager().ScheduleSource(source, scheduled, -0.5);
    Manager().ScheduleSource(source, scheduled, 2.0);
    EXPECT_EQ(2.0, source.GetScheduledTime()) << "a second schedule replaces the first";
    EXPECT_TRUE(scheduled.IsInList());
    Manager().Update();
    // Without a kit channel the source has nothing to start; it only leaves the queue.
    EXPECT_FALSE(scheduled.IsInList());
    EXPECT_TRUE(active.IsInList());
    // This node lives on the stack and the manager outlives it, so it is unlinked before it goes
    // out of scope.
    active.RemoveFromList();
}

// Contrasts two ways of stopping the kit: ResetSoundSystem starts it again and keeps entries and
// current listener, while CleanupBeforeDestroy empties the lists and leaves no current listener.
TEST_F(AudioListsTest, CleanupAndResetKeepTheListsConsistent)
{
    Start();
    ListNode& listener = nodes.emplace_back(&Produce<AudioListener>());
    ListNode& source = nodes.emplace_back(&Produce<AudioSource>());
    Manager().AddAudioListener(listener);
    Manager().AddAudioSource(source);
    Manager().ResetSoundSystem();
    ASSERT_NE(nullptr, Manager().GetFMODSystem());
    EXPECT_TRUE(listener.IsInList() && source.IsInList()) << "a reset keeps every entry listed";
    EXPECT_EQ(Manager().GetCurrentListener(), listener.data);
    Manager().CleanupBeforeDestroy();
    EXPECT_FALSE(listener.IsInList());
    EXPECT_FALSE(source.IsInList());
    EXPECT_EQ(nullptr, Manager().GetCurrentListener());
}

TEST_F(AudioListsTest, TheFixedStepRunsTheFixedPassWhenTheWorldPlays)
{
    Start();
    RecordingBehaviour::Journal().clear();
    Manager().AddAudioListener(Entry("l"));
    // A frame of a loop holding only the step: the frame latches the world's playing state first.
    // A pending loop replaces the default one, which must be built already.
    if (GetDefaultPlayerLoop().records.empty())
        InitDefaultPlayerLoop();
    PlayerLoopSystemArray& loop = GetPlayerLoopUserBuffer();
    // Two records: the first is the root, whose nested count of 1 covers the second, the single
    // step to run.
    loop.Reset(2);
    loop.records[0].nestedCount = 1;
    // The record holds the address of the table entry, not the function itself, so the check below
    // reads through it to make sure a step was installed there.
    loop.records[1].nativeFunctionSlot = &GetPlayerLoopStepTable().nativeSteps[41];
    ASSERT_NE(nullptr, *loop.records[1].nativeFunctionSlot);
    SetPendingPlayerLoop(loop.records.begin());
    PlayerLoop();
    // Drops the reduced loop so that later tests don't run it.
    ClearAllPlayerLoops();
    EXPECT_TRUE(IsWorldPlayingThisFrame());
    // No "l:update" appears, because the loop holds only the fixed step.
    EXPECT_EQ(RecordingBehaviour::Journal(), std::vector<std::string> { "l:fixed" });
}

TEST(AudioModule, ClipAndScriptFilterOperationsAnswerNeutrally)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ(nullptr, audio->CreateWebStreamClip(nullptr, "http://host/a.ogg", true, false, 0));
    EXPECT_EQ(nullptr, audio->CreateScriptFilter(nullptr));
    EXPECT_EQ(nullptr, audio->GetScriptFilterDSP(nullptr));
    EXPECT_EQ(nullptr, audio->GetScriptFilterDSPNoCreate(nullptr));

    // The type comes from the extension after the last dot of the last path part, ignoring case:
    // "v1.2/Theme.WAV" gives 20, while the dot in "host.ogg/stream" belongs to the host and gives
    // 0. Type 13 is recognised but not supported, so the two answers are checked separately.
    const struct
    {
        const char* url;
        int32_t type;
        bool supported;
    } kCases[] = {
        { "http://host/music/theme.ogg", 14, true },
        { "http://host/v1.2/Theme.WAV", 20, true },
        { "file:///a/b.mp3", 13, false },
        { "song.mp2", 13, false },
        { "loop.it", 10, true },
        { "loop.xm", 21, true },
        { "loop.s3m", 17, true },
        { "loop.mod", 12, true },
        { "http://host.ogg/stream", 0, false },
        { "noextension", 0, false },
        { "", 0, false },
    };
    for (const auto& test : kCases)
    {
        EXPECT_EQ(test.type, GetAudioTypeFromURL(test.url)) << test.url;
        EXPECT_EQ(test.supported, audio->IsURLTypeSupported(test.url)) << test.url;
    }
    // Null is answered like an unknown type, not treated as an error.
    EXPECT_FALSE(audio->IsURLTypeSupported(nullptr));
}
