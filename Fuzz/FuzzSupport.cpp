/*
 * Gives the fuzz targets their common ground: a quiet engine start, files in a scratch folder for
 * readers that take a path, and stored objects read straight from memory. For the memory route,
 * ReadStoredObjectForFuzzing takes one choice byte, FuzzReadBlocks cuts the rest into separately
 * allocated blocks, and a binary reader pulls the object's fields from them. StartEngineForFuzzing
 * has to run before an object is produced. The tables at the end turn small input numbers into
 * classes, versions and formats.
 */
#include "Fuzz/FuzzSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
bool DropConsoleText(int32_t, const char*, va_list)
{
    return false;
}
}

bool IsFuzzLogWanted()
{
    const char* value = getenv("VOREL_FUZZ_LOG");
    return value != nullptr && value[0] == '1';
}

void StartEngineForFuzzing(const char* program)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // The hook goes in before the runtime starts, so start-up messages are dropped as well.
    if (!IsFuzzLogWanted())
        SetConsoleOutputHook(DropConsoleText);
    const char* arguments[] = { program };
    StartEngineRuntime(1, arguments);
    PlayerInitEngineWithoutData();
}

const std::string& FuzzScratchFolder()
{
    static TemporaryFolder folder;
    return folder.Path();
}

std::string WriteFuzzFile(const std::string& relativePath, const uint8_t* data, size_t size)
{
    const std::string path = FuzzScratchFolder() + "/" + relativePath;
    // relativePath may name subfolders, and fopen does not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    // A short write ends the process, so a reader never runs on a truncated copy of the input.
    if (size > 0 && fwrite(data, 1, size, file) != size)
        abort();
    fclose(file);
    return path;
}

// Relies on the members' declaration order: Split fills m_Blocks, which must already be
// constructed, and m_Source needs the finished m_Pointers.
FuzzReadBlocks::FuzzReadBlocks(const uint8_t* data, size_t size)
    : m_Pointers(Split(data, size, m_Blocks)), m_Source(m_Pointers.data(), static_cast<int64_t>(size), kBlockSize)
{
}

std::vector<uint8_t*> FuzzReadBlocks::Split(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& blocks)
{
    std::vector<uint8_t*> pointers;
    // 600 bytes give blocks of 256, 256 and 88. Empty input still gets one empty block, so the
    // pointer list is never empty. The pointers survive growth of the outer vector, because moving
    // an inner vector keeps its buffer.
    for (size_t offset = 0; offset < size || pointers.empty(); offset += kBlockSize)
    {
        const size_t length = size - offset < kBlockSize ? size - offset : kBlockSize;
        blocks.emplace_back(data + offset, data + offset + length);
        pointers.push_back(blocks.back().data());
    }
    return pointers;
}

Object* ReadStoredObjectForFuzzing(const char* className, const uint8_t* data, size_t size)
{
    const TypeRecord* type = FindTypeByName(className, 0);
    Object* object = type != nullptr ? Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault) : nullptr;
    if (object == nullptr)
        return nullptr;
    FuzzInput input { data, size };
    // Empty input yields 0 here: the byte order stays unswapped and the object's data has length
    // zero.
    const uint8_t choice = input.Take<uint8_t>();
    FuzzReadBlocks blocks(input.data, input.size);
    TransferFlags flags = kTransferReadWriteFromSerializedFile;
    if (choice & 1)
        flags |= kTransferSwapEndianness;
    BinaryStreamRead read(blocks.Source(), 0, input.size, flags, object->GetMemoryLabel());
    // Defaults go in before the read. AwakeFromLoad is left to the caller.
    object->Reset();
    object->VirtualRedirectTransfer(read);
    read.End();
    return object;
}

const char* const kFuzzConvertingClasses[] = {
    "GameObject", "Transform", "RectTransform", "MonoBehaviour", "MonoScript", "TextAsset", "PreloadData", "BuildSettings",
    "InputManager", "MonoManager", "PlayerSettings", "QualitySettings", "ResourceManager", "RuntimeInitializeOnLoadManager",
    "TagManager", "TimeManager",
};
const size_t kFuzzConvertingClassCount = sizeof(kFuzzConvertingClasses) / sizeof(kFuzzConvertingClasses[0]);
// Indexed with the choice byte's low three bits, so it must keep eight entries.
const int32_t kFuzzTypeTreeVersions[8] = { 2, 3, 5, 9, 10, 11, 12, 17 };
const char* const kFuzzPreferenceKeys[6] = { "fuzz.integer", "fuzz.negative", "fuzz.real", "fuzz.large", "fuzz.text", "fuzz.empty" };
// PVRTC, ETC, unsigned EAC, ETC2 and ASTC: every format with a software decoder.
const int32_t kFuzzSoftwareDecodeFormats[] = { 30, 31, 32, 33, 34, 41, 43, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 };
const size_t kFuzzSoftwareDecodeFormatCount = sizeof(kFuzzSoftwareDecodeFormats) / sizeof(kFuzzSoftwareDecodeFormats[0]);
const char* const kFuzzTextureClasses[2] = { "Texture2D", "Texture3D" };
