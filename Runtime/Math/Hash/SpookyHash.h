#pragma once

#include <cstddef>
#include <cstdint>

// SpookyHash version 2, the 128-bit hash behind content fingerprints. Stored fingerprints depend
// on its exact values, so it must never change version.
class SpookyHash
{
public:
    // Hashes the bytes on top of the seeds and writes the result over them. Seeds (0, 0) give a
    // fresh hash; passing a previous result as the seeds continues a running hash, whose value
    // depends on how the input was split into calls.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};
