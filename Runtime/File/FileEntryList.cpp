/*
 * Decides which directory entries a listing leaves out and stores those it keeps. Append fills
 * blocks of fixed capacity and asks AddBlock for another when the last one is full. Each block
 * reserves its full length before use, so pointers from Append hold until the list is destroyed.
 */
#include "Runtime/File/FileEntryList.h"

#include <strings.h>

#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
bool EndsWithIgnoringCase(const char* name, const char* ending)
{
    size_t nameLength = strlen(name);
    size_t endingLength = strlen(ending);
    // The length test comes first so that the compare cannot start before the name: "a.tmp"
    // compares from offset 1, "tmp" is refused at once.
    return nameLength >= endingLength && strcasecmp(name + nameLength - endingLength, ending) == 0;
}

bool IsIgnoredName(const char* name)
{
    size_t length = strlen(name);
    return name[0] == '.' || strcasecmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~');
}

bool IsLeftOutByVisibility(bool isDirectory, bool isHidden, uint32_t filter)
{
    if (isDirectory)
        return (filter & (isHidden ? kEnumerationSkipHiddenDirectories : kEnumerationSkipVisibleDirectories)) != 0;
    return (filter & (isHidden ? kEnumerationSkipHiddenFiles : kEnumerationSkipVisibleFiles)) != 0;
}
}

bool IsLeftOutOfListing(const char* name, bool isDirectory, bool isHidden, uint32_t filter)
{
    if (IsLeftOutByVisibility(isDirectory, isHidden, filter))
        return true;
    if ((filter & kEnumerationSkipIgnoredNames) != 0 && IsIgnoredName(name))
        return true;
    return (filter & kEnumerationSkipTemporaryFiles) != 0 && !isDirectory && EndsWithIgnoringCase(name, ".tmp");
}

FileEntryList::FileEntryList(MemLabelId label)
    : m_Count(0)
    , m_Label(label)
    , m_Blocks(label)
{
}

FileEntryList::~FileEntryList()
{
    for (Block* block : m_Blocks)
        DeleteObjectWithLabel(block, m_Label);
    m_Blocks.clear_dealloc();
    m_Count = 0;
}

FileEntryList::Block* FileEntryList::AddBlock()
{
    Block* block = NewObjectWithLabel<Block>(m_Label, m_Label);
    if (block == nullptr)
        return nullptr;
    block->reserve(kBlockLength);
    size_t blockCount = m_Blocks.size();
    if (block->capacity() >= kBlockLength)
        m_Blocks.push_back(block);
    // An unchanged size covers both a failed reserve and a failed push_back. The block is freed
    // and m_Count stays as it was, so a later Append tries again.
    if (m_Blocks.size() == blockCount)
    {
        DeleteObjectWithLabel(block, m_Label);
        return nullptr;
    }
    return block;
}

EnumeratedEntry* FileEntryList::Append()
{
    // At a count of 32, 32 % 32 is 0, so entry 32 opens the second block.
    Block* block = m_Count % kBlockLength == 0 ? AddBlock() : m_Blocks.back();
    if (block == nullptr)
        return nullptr;
    EnumeratedEntry cleared;
    memset(&cleared, 0, sizeof(cleared));
    block->push_back(cleared);
    ++m_Count;
    return &block->back();
}
