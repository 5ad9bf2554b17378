// Archive bundles of every form, read from memory: the header, block table and directory, then
// every member and the start of the stream (where the old streamed forms keep their directory).
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/Memory/MemoryFile.h"

namespace
{
// Enough to cross blocks and windows without spending the time budget on huge members.
const uint64_t kLargestRead = 1024 * 1024;

void ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, std::vector<uint8_t>& buffer)
{
    const uint64_t length = size < kLargestRead ? size : kLargestRead;
    buffer.resize(length);
    uint64_t bytesRead = 0;
    if (length > 0)
        reader.Read(offset, length, buffer.data(), bytesRead);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FileEntry entry = MakeMemoryFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false);
    ArchiveStorageReader* reader = NewObjectWithLabel<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader->LoadArchive(entry, 0, true) == kArchiveOk)
    {
        std::vector<uint8_t> buffer;
        ReadRange(*reader, 0, reader->GetUncompressedSize(), buffer);
        for (const ArchiveNode& node : reader->GetNodes())
            ReadRange(*reader, node.offset, node.size, buffer);
    }
    reader->Release();
    return 0;
}
