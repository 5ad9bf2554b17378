/*
 * Builds a Hash128 for tests from two given 64-bit words.
 */
#pragma once

#include "Tools/DataBuilder/Lighting/GISceneDataWriter.h"


inline Hash128 GITestHash(uint64_t first, uint64_t second)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}
