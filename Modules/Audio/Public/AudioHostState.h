#pragma once

#include <atomic>
#include <cstdint>

// The audio state shared by the manager, the master DSP and effect plug-ins. The clock is advanced
// on the kit's mixer thread and read everywhere, so it and the flags are atomic words.
struct AudioHostState
{
    std::atomic<uint64_t> dspClock;   // sample frames mixed so far
    std::atomic<uint32_t> flags;      // kAudioHostUpdated, kAudioHostPlayerPaused
    uint32_t outputSampleRate;
    uint32_t mixerBlockLength;
};

enum : uint32_t
{
    kAudioHostUpdated = 1u << 0,
    kAudioHostPlayerPaused = 1u << 1,
};

static_assert(sizeof(std::atomic<uint64_t>) == 8 && sizeof(AudioHostState) == 24, "plug-ins read the host state as plain words");

AudioHostState& GetAudioHostState();
