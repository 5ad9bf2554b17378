#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace CloudWebService
{
struct EventEntry;
class DataProducer;

// How a handler's batches are sent; fed by the remote configuration.
struct DispatchConfig
{
    int32_t defaultForm = 1;                 // of blocks without a group key: 1 header-and-events, 2 common-header
    uint32_t eventsPerRequest = 1;           // 0: no limit
    uint32_t archiveExpiry = 2592000;        // seconds after which a block is dropped unsent; 0: never
    uint32_t continuousRequestLimit = 20;    // requests in a row before a pause; 0: no limit
    uint32_t continuousRequestPause = 60;    // seconds; 0: no pause
    core::string headerKey = "header";       // the header's member in form 1
    core::string commonKey = "common";       // the header's member in form 2
    core::string eventsKey = "events";       // the event array's member in form 1
    core::string form1Url;
    core::string form2Url;
    std::vector<int32_t> retryDelays;        // seconds after the first, second, ... failure; at most 20
};

// A batch of serialized events, in memory and as a directory "<id>.<header hash>" in the archive
// folder holding "s" (the header), "g" (the group key) and "e" (one line per entry).
struct DataBlock
{
    DataBlock() {}
    ~DataBlock() { Reset(); }
    DataBlock(const DataBlock&) = delete;
    DataBlock& operator=(const DataBlock&) = delete;

    // Releases the entries and clears everything but folder, owner and index.
    void Reset();
    // Gives the block an id from the wall clock and the process-wide counter when it has none.
    void AssignId();
    // Takes a reference on the entry.
    void AddEntry(EventEntry* entry);
    // Releases the first count entries.
    void RemoveFirstEntries(size_t count);

    core::string folder;        // the archive folder
    core::string name;          // the directory name; empty until saved or loaded
    DataProducer* owner = nullptr;  // null for the dispatcher's own block
    core::string groupKey;      // empty, "2", or in archived blocks "3|<url>"
    core::string headerText;
    std::vector<EventEntry*> entries;  // one reference each
    uint8_t inUse = 0;
    uint8_t dirty = 0;          // entries changed since the last save
    uint8_t headerDue = 0;      // "s" and "g" still to be written
    uint8_t held = 0;           // by the dispatcher
    std::atomic<uint8_t> timerArmed { 0 };
    std::atomic<uint8_t> timerFired { 0 };  // set by the main thread's flush-timer check
    uint64_t id = 0;            // creation time * 100000 + counter; 0 until assigned
    int16_t index = 0;          // slot 0 to 3 in the producer
    uint32_t creationTime = 0;  // seconds since 1970
    uint16_t counter = 0;
    // What DeleteBlock found for "e" and "s" when the directory stayed.
    uint8_t deleted[2] = {};
    uint8_t locked[2] = {};
};

// Seconds since 1970 on the clock that stamps block ids; tests may replace it (null restores
// the wall clock).
typedef uint32_t (*BlockClock)();
void SetBlockClock(BlockClock clock);
uint32_t GetBlockClockSeconds();

// The directory name of a block with that id and header.
core::string MakeBlockName(uint64_t id, const core::string& headerText);
// The sub-directories of the folder by the number that starts each name; of names sharing one
// number, one is kept. Empty when the folder cannot be listed.
typedef std::map<uint64_t, core::string> BlockDirectoryList;
BlockDirectoryList ListBlockDirectories(const core::string& folder);
// Moves the process-wide counter past the counter part of the highest block id in the folder,
// so that a run started within the second of an earlier run's last block takes new ids.
void ContinueBlockCounter(const core::string& folder);
// Writes the header files when due and the entries, each file through a temporary renamed over
// it, so a save cut short leaves the previous content. A block saved for the first time takes a
// directory no one else has made: a name already on disk (an earlier run's, another process's)
// moves it on to the next id. True when the block is on disk.
bool SaveBlock(DataBlock& block);
// Reads the named directory of the block's folder into the block (entries through the buffer).
// True when "s" or "e" was read.
bool LoadBlock(DataBlock& block, const core::string& name, char* buffer, size_t bufferSize);
// Deletes the named directory, trying harder with files that resist; fills the block's deletion
// report. True when the directory is gone.
bool DeleteBlock(DataBlock& block, const core::string& name);

// Writes the bytes as the whole file at the path through a temporary file renamed over it; the
// previous content stays until every byte is written. False when that failed.
bool ReplaceFileContent(const core::string& path, const void* bytes, size_t length);
// Reads the whole file; false, leaving out untouched, when it cannot be read or is empty.
bool ReadFileContent(const core::string& path, core::string& out);
// Test hook of ReplaceFileContent: while set, bytes are written one at a time and the hook is
// called before each with the bytes written so far by all saves.
typedef void (*ArchiveWriteHook)(uint64_t bytesWrittenSoFar);
void SetArchiveWriteHook(ArchiveWriteHook hook);
}
}
