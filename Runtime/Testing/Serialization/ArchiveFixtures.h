/*
 * Makes archives for tests and reads them back through the engine's reader. Generated bytes become
 * members, the writer packs those into a buffer, and the buffer is saved to a path that the loader
 * then opens. Since the generators are seeded, a test can produce the expected contents again for
 * comparison.
 */
#pragma once

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"

// Text-like bytes that every codec shrinks; the same seed gives the same bytes.
inline std::vector<uint8_t> CompressibleBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = { "vorel ", "archive ", "block ", "stream ", "data ", "member ", "\n" };
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    // The last word can overshoot by up to 7 bytes, so the spare 16 avoid a reallocation. For size
    // 10, "vorel " and "archive " make 14 bytes, cut to 10 below.
    bytes.reserve(size + 16);
    while (bytes.size() < size)
    {
        const char* word = kWords[random() % 7];
        bytes.insert(bytes.end(), word, word + strlen(word));
    }
    bytes.resize(size);
    return bytes;
}

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

inline ArchiveWriterMember MakeMember(const std::string& path, std::vector<uint8_t> bytes, uint32_t flags = 0)
{
    return ArchiveWriterMember{ path, std::move(bytes), flags };
}

// The temporary stream closes at the end of its statement, so the data is flushed before the path
// is returned.
inline std::string WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// An archive of the members in the current form.
inline std::vector<uint8_t> BuildArchive(const std::vector<ArchiveWriterMember>& members, const ArchiveWriterSettings& settings)
{
    ArchiveWriter writer;
    for (const ArchiveWriterMember& member : members)
        writer.AddFile(member.path, member.bytes.data(), member.bytes.size(), member.flags);
    std::vector<uint8_t> archive;
    writer.Write(settings, archive);
    return archive;
}

// A loaded reader, released when the holder goes.
struct LoadedArchive
{
    explicit LoadedArchive(const std::string& path)
        : reader(NewObjectWithLabel<ArchiveStorageReader>(kMemFile, kMemFile))
        , result(reader->LoadArchive(FileEntry(path.c_str()), 0, true))
    {
    }
    ~LoadedArchive() { reader->Release(); }

    LoadedArchive(const LoadedArchive&) = delete;
    LoadedArchive& operator=(const LoadedArchive&) = delete;

    const ArchiveNode* Find(const char* path) const
    {
        for (const ArchiveNode& node : reader->GetNodes())
        {
            if (node.path == path)
                return &node;
        }
        return nullptr;
    }

    // An empty result means a missing path, a failed or short read, or an empty member; Find tells
    // the first case apart.
    std::vector<uint8_t> ReadNode(const char* path) const
    {
        const ArchiveNode* node = Find(path);
        if (node == nullptr)
            return {};
        std::vector<uint8_t> bytes(node->size);
        uint64_t bytesRead = 0;
        if (node->size > 0 && (!reader->Read(node->offset, node->size, bytes.data(), bytesRead) || bytesRead != node->size))
            return {};
        return bytes;
    }

    // Has to stay declared before result, whose initialiser calls through it.
    ArchiveStorageReader* reader;
    // What LoadArchive returned, kept unchecked for the test to examine.
    int result;
};
