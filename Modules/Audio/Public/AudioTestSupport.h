#pragma once

// Helpers of the audio tests.
#include <cstdint>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

// Mixes blocks of blockLength frames on a thread of its own, as an output device would, and
// returns them one after the other.
inline std::vector<float> PumpKitBlocks(AudioKit::System* system, uint32_t blockLength, uint32_t blocks)
{
    const size_t block = static_cast<size_t>(blockLength) * system->GetOutputChannels();
    std::vector<float> out(block * blocks);
    std::thread pump([&] {
        for (uint32_t i = 0; i < blocks; ++i)
            system->MixBlock(out.data() + i * block);
    });
    pump.join();
    return out;
}
