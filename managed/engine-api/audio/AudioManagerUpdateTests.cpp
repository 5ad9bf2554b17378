/*
 * Checks the audio manager's update with audio disabled and with the kit running, including
 * whether it reaches managed extensions. A test extension class overrides the update slot and
 * counts its calls. The fixture registers one with the extension manager, and each test then runs
 * the manager and reads the count.
 */
#include "Modules/Audio/Public/AudioManagerTestFixture.h"

#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

using namespace AudioKit;

namespace
{
struct UpdateCountingExtension : VorelEngine::SourceAudioExtension
{
    int32_t updates;
};
// A free function serves as the managed method; its first parameter is the instance.
void CountUpdate(UpdateCountingExtension* self) { ++self->updates; }
}

ORVANE_CLASS(UpdateCountingExtension, "VorelEngineTests", "UpdateCountingExtension", kTestScriptImage, VorelEngine::SourceAudioExtension)
{
    ORVANE_FIELD(updates, kOrvaneFieldPublic);
    // Taking the base class's update slot makes this an override, so a virtual call on a
    // SourceAudioExtension lands in CountUpdate.
    ORVANE_METHOD("ExtensionUpdate", &CountUpdate, kOrvaneInstance, VorelEngine::SourceAudioExtension::kSlotExtensionUpdate);
}

namespace
{
// The audio manager fixture with managed audio updates counted through an extension.
class ManagedAudioUpdateTest : public AudioManagerTest
{
protected:
    // Counts the managed audio updates through an extension without a source in the active list:
    // each update runs it, the first also drops it.
    UpdateCountingExtension* CountManagedUpdates()
    {
        auto* extension = OrvaneNew<UpdateCountingExtension>();
        // Minus one means the extension is in no update list; the second test sees the same value
        // again after the drop.
        extension->m_UpdateIndex = -1;
        VorelEngine::AudioExtensionManager::AddExtensionToManager(extension);
        return extension;
    }
};
}

TEST_F(ManagedAudioUpdateTest, DisabledAudioNeverStartsTheKit)
{
    Manager().Reset();
    // Set between Reset and AwakeFromLoad, so that loading already sees audio as disabled.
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
    EXPECT_EQ(0, counter->updates);
    // No update ran to drop the counter, so it has to be taken out by hand or it would stay
    // registered for later tests.
    VorelEngine::AudioExtensionManager::RemoveExtensionFromManager(counter);
}

TEST_F(ManagedAudioUpdateTest, TenBlocksAdvanceTheDSPClockAndTheHostState)
{
    GetHostAudioDevices().defaultBlockLength = 1024;
    Start();
    // The host clock may already have run, so the test compares its growth: 10 blocks of 1024
    // frames add 10240.
    const uint64_t before = GetAudioHostState().dspClock.load();
    Pump(10);
    EXPECT_EQ(10240u, Manager().GetDSPClock());
    EXPECT_EQ(before + 10240u, GetAudioHostState().dspClock.load());
    Manager().SetPlayerPause(true);
    // Added after the pumping, so the count covers just the one Update below.
    UpdateCountingExtension* counter = CountManagedUpdates();
    Manager().Update();
    EXPECT_EQ(kAudioHostUpdated | kAudioHostPlayerPaused, GetAudioHostState().flags.load());
    EXPECT_EQ(1024u, GetAudioHostState().mixerBlockLength);
    EXPECT_EQ(1, counter->updates);
    EXPECT_EQ(-1, counter->m_UpdateIndex) << "its missing source stopped it";
}
