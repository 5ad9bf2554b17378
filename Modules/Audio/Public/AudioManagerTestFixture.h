/*
 * Holds a started or startable audio manager for tests that pull their blocks by hand. The
 * constructor resets the host's device table once the members stand, so a test edits that table
 * first, then calls Start, then Pump. Start and Pump work on the one manager the fixture owns,
 * while Calls reads what scripts were told.
 */
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioHostState.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/components/AudioSource.h"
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
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Objects/RecordingBehaviour.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

// An audio manager in its slot over the fixture's scripting, on the kit's no-sound output with
// the host's devices as each test sets them.
class AudioManagerTest : public ::testing::Test
{
protected:
    AudioManagerTest() { AudioKit::ResetHostAudioDevices(); }
    ~AudioManagerTest() override
    {
        // Runs before the members are destroyed, so the manager shuts down while its slot and the
        // scripting are still in place.
        manager.Get().CleanupBeforeDestroy();
        AudioKit::ResetHostAudioDevices();
    }

    AudioManager& Manager() { return manager.Get(); }
    void Start()
    {
        // Reset comes first because AwakeFromLoad starts the kit from the settings it finds.
        Manager().Reset();
        Manager().AwakeFromLoad(0);
    }
    // Pumps blocks of the running mix on a thread of its own, as the device would.
    std::vector<float> Pump(uint32_t blocks)
    {
        // Needs a started kit. The block length is read from the manager at the time of the call.
        return PumpKitBlocks(Manager().GetFMODSystem(), static_cast<uint32_t>(Manager().GetDSPBufferSize()), blocks);
    }
    ManagedModuleFixtureCalls& Calls() { return GetManagedModuleFixtureCalls(); }

    // Declared before the manager, so it is built first and destroyed last.
    ScopedFixtureMonoManager scripting;
    ScopedManager<AudioManager, kAudioManagerSlot> manager;
};
