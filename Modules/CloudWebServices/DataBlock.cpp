/*
 * Keeps blocks of event entries on disk, one directory per block, with the entries in "e", the
 * header text in "s" and the group key in "g". A block is named at its first save and keeps that
 * name afterwards; loading takes the id back out of the name. ContinueBlockCounter moves the
 * counter past the newest block in a folder, which helps only ids given after it. The counter, the
 * clock and the write hook are shared by the whole process and held in atomics.
 */
#include "Modules/CloudWebServices/DataBlock.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/CloudWebServices/RestClient.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
const uint32_t kBlockNameHashSeed = 0x8f37154b;
// Must stay above 65535, the largest counter value, or the counter would spill into the seconds
// part of an id.
const uint64_t kIdsPerSecond = 100000;
// Ids a first save tries before it gives up; only processes saving at once get past the first.
const uint32_t kNameClaimAttempts = 64;

std::atomic<uint16_t> s_BlockCounter { 0 };
std::atomic<BlockClock> s_BlockClock { nullptr };
std::atomic<ArchiveWriteHook> s_WriteHook { nullptr };
std::atomic<uint64_t> s_HookedBytes { 0 };

core::string BlockFile(const DataBlock& block, const core::string& name, const char* file)
{
    return AppendPath(AppendPath(block.folder, name), core::string(file));
}

// One line of "e": "(flags)text" when it starts with a parenthesised number, else the text alone.
void AddLoadedLine(DataBlock& block, const char* line, size_t length)
{
    // Empty lines make no entry.
    if (length == 0)
        return;
    uint32_t flags = 0;
    const char* text = line;
    size_t textLength = length;
    if (line[0] == '(')
    {
        const void* close = memchr(line, ')', length);
        unsigned parsed = 0;
        char digits[16] = {};
        // Length of the text between the parentheses: for "(12)abc" it is 2, which leaves 7 - 2 -
        // 2 = 3 characters of text.
        const size_t inner = close != nullptr ? static_cast<const char*>(close) - line - 1 : 0;
        // At most 15 characters fit, which keeps a terminating zero in digits for strtoul.
        if (close != nullptr && inner > 0 && inner < sizeof(digits))
        {
            memcpy(digits, line + 1, inner);
            char* end = nullptr;
            parsed = static_cast<unsigned>(strtoul(digits, &end, 10));
            // strtoul would also take leading spaces or a sign, so the first character must be a
            // digit. A line such as "(-1)abc" or "(a)b" stays whole, as text with flags 0.
            if (end != digits && *end == '\0' && digits[0] >= '0' && digits[0] <= '9')
            {
                flags = parsed;
                text = static_cast<const char*>(close) + 1;
                textLength = length - inner - 2;
            }
        }
    }
    EventEntry* entry = CreateEventEntry(core::string(text, textLength), flags, kEventEntryDefaultForm);
    if (entry == nullptr)
        return;
    // No retain here, unlike AddEntry: the block takes over the reference that came with the new
    // entry.
    block.entries.push_back(entry);
}

bool LoadEntries(DataBlock& block, const core::string& path, char* buffer, size_t bufferSize)
{
    FileAccessor file;
    if (bufferSize == 0 || !file.OpenPath(path.c_str(), kFileOpenRead, 0))
        return false;
    // Holds the start of a line that runs past the end of the buffer. With a 4-byte buffer,
    // "abcdef\n" arrives as "abcd" and "ef\n", and the two are joined before the line is added.
    core::string carried;
    bool readAny = false;
    uint64_t read = 0;
    while (file.Read(bufferSize, buffer, read) && read > 0)
    {
        readAny = true;
        size_t start = 0;
        for (size_t at = 0; at < size_t(read); ++at)
        {
            if (buffer[at] != '\n')
                continue;
            if (carried.empty())
            {
                AddLoadedLine(block, buffer + start, at - start);
            }
            else
            {
                carried.Append(buffer + start, at - start);
                AddLoadedLine(block, carried.data(), carried.size());
                carried.assign("");
            }
            start = at + 1;
        }
        // Text after the last newline of the file stays in carried and never becomes an entry;
        // SaveBlock ends each entry with a newline.
        carried.Append(buffer + start, size_t(read) - start);
    }
    file.Close();
    return readAny;
}

// Names a block saved for the first time after a directory it creates itself, so that it never
// writes into a directory that holds another run's entries.
bool ClaimBlockDirectory(DataBlock& block)
{
    if (!block.folder.empty() && !IsDirectoryCreated(block.folder) && !CreateDirectoryRecursive(block.folder))
        return false;
    for (uint32_t attempt = 0; attempt < kNameClaimAttempts; ++attempt)
    {
        block.AssignId();
        const core::string name = MakeBlockName(block.id, block.headerText);
        FileEntry directory(ToAbsolutePath(AppendPath(block.folder, name)).c_str());
        // Creating the directory is the claim itself: of two processes that try the same name,
        // only one succeeds, which a separate check for existence could not ensure.
        if (directory.CreateAsDirectory())
        {
            block.name = name;
            return true;
        }
        // Another id helps only when the name is taken; other errors end the attempt.
        if (directory.error != kFileSystemErrorAlreadyExists)
            return false;
        // AssignId does nothing while an id is set, so without this each attempt would try the
        // same name.
        block.id = 0;
    }
    return false;
}
}

// Gives up the block's reference to each entry and returns it to the unnamed state, so the next
// save claims a new directory. The folder is left as it was.
void DataBlock::Reset()
{
    for (EventEntry* entry : entries)
        EntryRelease(entry);
    entries.clear();
    name.assign("");
    groupKey.assign("");
    headerText.assign("");
    inUse = 0;
    dirty = 0;
    headerDue = 0;
    held = 0;
    timerArmed.store(0);
    timerFired.store(0);
    id = 0;
    creationTime = 0;
    counter = 0;
    deleted[0] = deleted[1] = 0;
    locked[0] = locked[1] = 0;
}

void DataBlock::AssignId()
{
    // Zero means no id yet; an id once given is kept, and with it the creation time and counter.
    if (id != 0)
        return;
    creationTime = GetBlockClockSeconds();
    counter = s_BlockCounter.fetch_add(1);
    // Second 1700000000 with counter 7 gives 170000000000007, so ids sort by time first and by
    // counter within a second. The product is widened to 64 bits first because it would overflow
    // 32.
    id = uint64_t(creationTime) * kIdsPerSecond + counter;
}

void DataBlock::AddEntry(EventEntry* entry)
{
    // The block holds its own reference, so the caller's stays the caller's to release.
    EntryRetain(entry);
    entries.push_back(entry);
}

void DataBlock::RemoveFirstEntries(size_t count)
{
    // Without the limit, a count larger than the block would read and erase past the end.
    if (count > entries.size())
        count = entries.size();
    for (size_t index = 0; index < count; ++index)
        EntryRelease(entries[index]);
    entries.erase(entries.begin(), entries.begin() + count);
    if (count > 0)
        dirty = 1;
}

void SetBlockClock(BlockClock clock)
{
    s_BlockClock.store(clock);
}

uint32_t GetBlockClockSeconds()
{
    // A null clock selects the system time, so SetBlockClock(nullptr) brings it back.
    if (BlockClock clock = s_BlockClock.load())
        return clock();
    return static_cast<uint32_t>(ReadTimeOfDay().seconds);
}

core::string MakeBlockName(uint64_t id, const core::string& headerText)
{
    const uint32_t hash = XXH32(headerText.data(), headerText.size(), kBlockNameHashSeed);
    // The id comes first and ends at the dot, so strtoull can read it back from the name. The hash
    // part is always eight digits.
    return FormatString("%llu.%08x", static_cast<unsigned long long>(id), hash);
}

BlockDirectoryList ListBlockDirectories(const core::string& folder)
{
    PathSet paths;
    // Skipping visible and hidden files leaves the directories.
    EnumerateDirectory(folder, kEnumerationSkipVisibleFiles | kEnumerationSkipHiddenFiles, paths, kPathFull, core::string());
    BlockDirectoryList names;
    for (const core::string& path : paths)
    {
        const core::string name = GetLastPathComponent(path);
        // A name that starts with no number gets id 0.
        names.emplace(strtoull(name.c_str(), nullptr, 10), name);
    }
    return names;
}

void ContinueBlockCounter(const core::string& folder)
{
    const BlockDirectoryList names = ListBlockDirectories(folder);
    if (names.empty())
        return;
    // The last element has the largest id. If that is 170000000000007, the remainder is 7 and the
    // counter should go on from 8.
    const uint64_t next = names.rbegin()->first % kIdsPerSecond + 1;
    // A newest counter of 65535 gives 65536, which does not fit in 16 bits, so the counter is left
    // alone.
    if (next > 0xFFFF)
        return;
    uint16_t current = s_BlockCounter.load();
    // Only ever raises the counter. A failed exchange reloads current, so the loop also ends when
    // another thread has already moved the counter far enough.
    while (current < next && !s_BlockCounter.compare_exchange_weak(current, uint16_t(next)))
    {
    }
}

bool ReadFileContent(const core::string& path, core::string& out)
{
    const uint64_t length = GetFileLength(path);
    // An empty file counts as not read, and out keeps its old value on each failure.
    if (length == 0)
        return false;
    core::string text;
    text.Resize(size_t(length));
    const uint64_t read = ReadFromFile(path, text.MutableData(), 0, length);
    if (read == 0)
        return false;
    // Cuts the text to what was read, in case that is less than the length asked for.
    text.Resize(size_t(read));
    out = text;
    return true;
}

void SetArchiveWriteHook(ArchiveWriteHook hook)
{
    s_WriteHook.store(hook);
    // Byte numbers start again from zero whenever a hook is set or removed.
    s_HookedBytes.store(0);
}

bool ReplaceFileContent(const core::string& path, const void* bytes, size_t length)
{
    if (length == 0)
    {
        // The writer makes no temporary for an empty content, so the empty file is made here.
        const core::string temporary = RestFileDownloader::GetTemporaryPath(path);
        // A leftover temporary could still hold bytes, and moving it would leave path with
        // content.
        DeletePath(temporary, false);
        const core::string parent = GetParentPath(path);
        if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
        return EnsureFileExists(temporary) && MovePath(temporary, path);
    }
    RestFileDownloader writer;
    if (!writer.SetTargetFile(path))
        return false;
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    size_t left = length;
    bool whole = true;
    const ArchiveWriteHook hook = s_WriteHook.load();
    while (left > 0 && whole)
    {
        // At most 1 GiB goes to the writer at once, since it takes a 32-bit length: 2.5 GiB is
        // passed as 1, 1 and 0.5.
        size_t part = left < 0x40000000u ? left : 0x40000000u;
        if (hook != nullptr)
        {
            // With a hook set, bytes go one at a time, and the hook gets each byte's number before
            // it is written. The numbering runs on across files.
            part = 1;
            hook(s_HookedBytes.fetch_add(1));
        }
        whole = writer.OnData(next, uint32_t(part)) == part;
        next += part;
        left -= part;
    }
    if (!whole)
    {
        writer.OnFailed();
        return false;
    }
    writer.OnComplete();
    return GetFileLength(path) == length;
}

bool SaveBlock(DataBlock& block)
{
    if (block.name.empty() && !ClaimBlockDirectory(block))
        return false;
    const core::string directory = AppendPath(block.folder, block.name);
    // A block that already has a name may have lost its directory since, so it is made again under
    // the same name.
    if (!IsDirectoryCreated(directory) && !CreateDirectoryRecursive(directory))
        return false;

    bool headerWritten = true;
    if (block.headerDue)
    {
        headerWritten = ReplaceFileContent(BlockFile(block, block.name, "s"), block.headerText.data(), block.headerText.size());
        if (!block.groupKey.empty())
            ReplaceFileContent(BlockFile(block, block.name, "g"), block.groupKey.data(), block.groupKey.size());
    }
    core::string lines;
    for (const EventEntry* entry : block.entries)
    {
        // The form AddLoadedLine reads: flags 3 with text "abc" becomes "(3)abc", and flags 0
        // leaves the bare text.
        if (entry->flags != 0)
            lines += FormatString("(%u)", entry->flags);
        lines += entry->text;
        lines += '\n';
    }
    // The whole list is rewritten on each save, so entries removed from the front also leave the
    // file.
    const bool entriesWritten = ReplaceFileContent(BlockFile(block, block.name, "e"), lines.data(), lines.size());
    if (!headerWritten && !(entriesWritten && !block.entries.empty()))
        return false;
    block.dirty = 0;
    block.headerDue = 0;
    return true;
}

bool LoadBlock(DataBlock& block, const core::string& name, char* buffer, size_t bufferSize)
{
    // Undoes AssignId: 170000000000007 splits into second 1700000000 and counter 7. The folder
    // must be set already, and loaded entries are added after those the block holds.
    block.id = strtoull(name.c_str(), nullptr, 10);
    block.creationTime = static_cast<uint32_t>(block.id / kIdsPerSecond);
    block.counter = static_cast<uint16_t>(block.id % kIdsPerSecond);
    block.name = name;
    const bool entriesRead = LoadEntries(block, BlockFile(block, name, "e"), buffer, bufferSize);
    const bool headerRead = ReadFileContent(BlockFile(block, name, "s"), block.headerText);
    ReadFileContent(BlockFile(block, name, "g"), block.groupKey);
    // Either file is enough. A block saved without entries has an empty "e", which counts as
    // unread, and loads by its header alone. The group key is optional.
    if (!entriesRead && !headerRead)
        return false;
    block.dirty = 0;
    block.headerDue = 0;
    return true;
}

bool DeleteBlock(DataBlock& block, const core::string& name)
{
    const core::string directory = AppendPath(block.folder, name);
    DeletePath(directory, true);
    if (!IsPathCreated(directory))
        return true;
    // A second try at the whole directory comes before going file by file.
    DeletePath(directory, true);
    if (!IsPathCreated(directory))
        return true;
    // The order fixes the indexes of deleted and locked: 0 for the entries, 1 for the header.
    static const char* const kFiles[2] = { "e", "s" };
    for (int file = 0; file < 2; ++file)
    {
        const core::string path = BlockFile(block, name, kFiles[file]);
        // A file that is already missing counts as deleted.
        if (!IsPathCreated(path) || DeletePath(path, false))
        {
            block.deleted[file] = 1;
            continue;
        }
        block.locked[file] = IsFileLocked(path) ? 1 : 0;
        FileAccessor touch;
        uint64_t written = 0;
        if (touch.OpenPath(path.c_str(), kFileOpenReadWrite, 0))
            touch.WriteAt(0, 1, "\n", written);
        touch.Close();
        block.deleted[file] = DeletePath(path, false) ? 1 : 0;
    }
    DeletePath(directory, true);
    // The answer depends on the directory alone; the flags for each file tell the caller how far a
    // failed delete got.
    return !IsPathCreated(directory);
}
}
}
