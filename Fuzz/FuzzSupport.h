#pragma once

// What the fuzz targets share. Each target is a libFuzzer program over one reader; readers that
// take a path get the input written to a file of the process's scratch folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"

class Object;

// Starts the engine runtime once, as the player does. The engine's console is silenced, since
// nearly every input is rejected with a message; VOREL_FUZZ_LOG=1 keeps the messages.
void StartEngineForFuzzing(const char* program);
bool IsFuzzLogWanted();

// Writes the bytes to a file below the scratch folder, which goes when the process ends; the
// file's full path.
std::string WriteFuzzFile(const std::string& relativePath, const uint8_t* data, size_t size);
const std::string& FuzzScratchFolder();

// The bytes served to a reader in blocks of 256 of their own, so that a read past one shows.
class FuzzReadBlocks
{
public:
    static const uint64_t kBlockSize = 256;
    FuzzReadBlocks(const uint8_t* data, size_t size);
    MemoryCacherReadBlocks& Source() { return m_Source; }

private:
    static std::vector<uint8_t*> Split(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& blocks);

    std::vector<std::vector<uint8_t>> m_Blocks;
    std::vector<uint8_t*> m_Pointers;
    MemoryCacherReadBlocks m_Source;
};

// Produces an object of the class and reads its stored data, served in blocks, with the binary
// reader as a serialized file would. The input's first byte picks the byte order (bit 0 for the
// other one), the rest is the object's data. The object, which the caller destroys; null for an
// unknown class.
Object* ReadStoredObjectForFuzzing(const char* className, const uint8_t* data, size_t size);

// A little-endian cursor over the input for targets that take a few choices before the bytes
// of the reader; reads past the end give zeros.
struct FuzzInput
{
    const uint8_t* data;
    size_t size;

    template<class T>
    T Take()
    {
        T value {};
        const size_t count = size < sizeof(T) ? size : sizeof(T);
        for (size_t index = 0; index < count; ++index)
            reinterpret_cast<uint8_t*>(&value)[index] = data[index];
        data += count;
        size -= count;
        return value;
    }
};

// The classes the converting-read target reads into, chosen by the input's first byte, and the
// file versions the type-tree target reads for, chosen by the low bits of its first byte. The
// seed writer uses the same tables.
extern const char* const kFuzzConvertingClasses[];
extern const size_t kFuzzConvertingClassCount;
extern const int32_t kFuzzTypeTreeVersions[8];
// Keys the preferences target reads; the seeds store values under them.
extern const char* const kFuzzPreferenceKeys[6];
// The block formats the software-decode target picks with its first byte, and the texture
// classes the texture target picks with its first; the seed writer uses the same tables.
extern const int32_t kFuzzSoftwareDecodeFormats[];
extern const size_t kFuzzSoftwareDecodeFormatCount;
extern const char* const kFuzzTextureClasses[2];
// The texture target's third choice: the cube array, which has no name the registry knows.
inline constexpr uint8_t kFuzzCubemapArrayChoice = 2;
