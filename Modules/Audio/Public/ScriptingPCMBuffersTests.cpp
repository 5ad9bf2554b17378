/*
 * Runs the PCM buffers as the audio manager creates them, with a scripting runtime set up first
 * because the arrays are managed objects. Pointer comparisons show whether an array was reused,
 * and length checks show the size scripts would see.
 */
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

TEST(ScriptingPCMBuffers, RequestsReuseTheArraysAndALargerReaderRequestGrowsIt)
{
    ScopedFixtureMonoManager scripting;
    ScopedManager<AudioManager, kAudioManagerSlot> manager;
    manager.Get().Reset();
    manager.Get().AwakeFromLoad(0);
    ScriptingPCMBuffers* buffers = manager.Get().GetScriptingPCMBuffers();
    ASSERT_NE(nullptr, buffers);
    EXPECT_EQ(buffers, manager.Get().GetScriptingPCMBuffers());

    ScriptingArrayPtr reader = buffers->GetClipReaderArray(100);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(100, GetScriptingArrayLength(reader));
    // 4,096 is exactly the initial reader capacity, so the same array comes back with its length
    // raised from 100.
    EXPECT_EQ(reader, buffers->GetClipReaderArray(4096));
    EXPECT_EQ(4096, GetScriptingArrayLength(reader));

    // Above the array's length: a new, larger array, written to its end without harm.
    ScriptingArrayPtr grown = buffers->GetClipReaderArray(10000);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(10000, GetScriptingArrayLength(grown));
    EXPECT_EQ(10000u, buffers->GetClipReaderCapacity());
    // Writes the last element, index 9,999, to show that storage grew along with the length.
    static_cast<float*>(GetScriptingArrayElementAddress(grown, 9999, sizeof(float)))[0] = 1.0f;

    // The filter array holds a block of the widest channel count; it never grows.
    {
        // GetFilterArray takes no lock itself, unlike the reader calls above, which lock both
        // mutexes and must not be made while this one is held.
        std::lock_guard<std::mutex> lock(buffers->GetFilterMutex());
        const uint32_t filterLength = static_cast<uint32_t>(manager.Get().GetDSPBufferSize()) * 8;
        EXPECT_NE(nullptr, buffers->GetFilterArray(filterLength));
        EXPECT_EQ(nullptr, buffers->GetFilterArray(filterLength + 1));
    }
    manager.Get().CleanupBeforeDestroy();
}
