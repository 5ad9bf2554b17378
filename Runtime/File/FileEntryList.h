#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/FileEntry.h"

// What a directory listing leaves out; the rules test the last path component. 0 lists all.
enum EnumerationFilter : uint32_t
{
    kEnumerationSkipHiddenFiles = 0x02,        // files whose name begins with "."
    kEnumerationSkipHiddenDirectories = 0x04,
    kEnumerationSkipVisibleFiles = 0x08,
    kEnumerationSkipVisibleDirectories = 0x10,
    kEnumerationSkipIgnoredNames = 0x20,       // ".name", "cvs" in any case, "name~"
    kEnumerationSkipTemporaryFiles = 0x40,     // files ending with ".tmp" in any case
    kEnumerationSumSizesOnly = 0x80,           // local disk: list nothing, add up file sizes
};

// True when the filter leaves the entry out of a listing.
bool IsLeftOutOfListing(const char* name, bool isDirectory, bool isHidden, uint32_t filter);

// One entry of a directory listing.
struct EnumeratedEntry
{
    char path[FileEntry::kPathCapacity];  // the child's full path
    void* reserved[4];                     // null in every listing
    int64_t modificationTime;              // 100-ns ticks since 0001-01-01; 0 when unknown
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

// A listing: entries in blocks of 32, so appending never moves earlier entries.
class FileEntryList
{
public:
    enum : uint32_t { kBlockLength = 32 };

    explicit FileEntryList(MemLabelId label = kMemFile);
    ~FileEntryList();

    FileEntryList(const FileEntryList&) = delete;
    FileEntryList& operator=(const FileEntryList&) = delete;

    size_t size() const { return m_Count; }
    EnumeratedEntry& operator[](size_t index) { return (*m_Blocks[index / kBlockLength])[index % kBlockLength]; }
    const EnumeratedEntry& operator[](size_t index) const { return (*m_Blocks[index / kBlockLength])[index % kBlockLength]; }

    // A new entry, cleared; null when no memory could be had.
    EnumeratedEntry* Append();

private:
    typedef dynamic_array<EnumeratedEntry> Block;

    Block* AddBlock();

    size_t m_Count;
    MemLabelId m_Label;
    dynamic_array<Block*> m_Blocks;
};
