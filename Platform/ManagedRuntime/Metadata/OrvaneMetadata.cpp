/*
 * Keeps the game's string literals in one process-wide table and turns them into managed strings
 * on demand. A load reads the whole file, checks its layout, and only then installs the entries
 * and payload together. Looking up a literal loads the table if nothing has been tried yet, then
 * makes the string once and stores it in its slot. One mutex guards the table; the generation
 * counter sits outside it and can be read without the lock.
 */
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadataFormat.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneDomain.h"
#include "Platform/ManagedRuntime/OrvaneLog.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace
{
// The arrays entries and strings are parallel: whenever entries is not empty, strings has a slot
// for each of them.
struct LiteralTable
{
    std::mutex mutex;
    std::vector<unsigned char> payload;
    std::vector<OrvaneMetadataLiteral> entries;
    OrvaneString** strings = nullptr;       // one per entry, made on first use; scanned, never collected
    // Set by a failed load as well, so a missing or damaged file is not tried again at every
    // literal.
    bool loaded = false;
};

std::atomic<uint32_t> s_Generation { 0 };

LiteralTable& Table()
{
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static LiteralTable* table = new LiteralTable();
    return *table;
}

// Sets missing when the file cannot be opened, which lets the caller stay silent then and log only
// a failure to read an opened file.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes, bool& missing)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    missing = file == nullptr;
    if (file == nullptr)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

// Checks the layout and splits the file into its table and payload; answers what is wrong with a
// damaged file, null for a sound one.
const char* Parse(const std::vector<unsigned char>& bytes, std::vector<OrvaneMetadataLiteral>& entries, std::vector<unsigned char>& payload)
{
    OrvaneMetadataHeader header {};
    if (bytes.size() < sizeof(header))
        return "shorter than its header";
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.magic != kOrvaneMetadataMagic)
        return "not a metadata file";
    if (header.version != kOrvaneMetadataVersion)
        return "of an unsupported version";
    // Computed in 64 bits so that a huge count cannot wrap: 4294967295 entries give 34359738360
    // bytes, which fails the size check below before anything is allocated for them.
    const uint64_t tableSize = uint64_t(header.literalCount) * sizeof(OrvaneMetadataLiteral);
    if (uint64_t(bytes.size()) != sizeof(header) + tableSize + header.payloadSize)
        return "truncated or of the wrong size";
    entries.resize(header.literalCount);
    if (tableSize != 0)
        std::memcpy(entries.data(), bytes.data() + sizeof(header), static_cast<size_t>(tableSize));
    for (const OrvaneMetadataLiteral& entry : entries)
    {
        // The sum is widened as well, since offset and length could wrap in 32 bits. With a
        // payload of 9 bytes, offset 8 and length 4 end at 12 and are refused.
        if (uint64_t(entry.offset) + entry.length > header.payloadSize || entry.length > INT32_MAX)
            return "holding a literal outside its payload";
    }
    payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(sizeof(header) + tableSize), bytes.end());
    return nullptr;
}

// Replaces the table's literals; the strings made from the old ones live on while referenced.
void Install(LiteralTable& table, std::vector<OrvaneMetadataLiteral>&& entries, std::vector<unsigned char>&& payload)
{
    OrvaneGCFree(table.strings);
    table.strings = nullptr;
    if (!entries.empty())
    {
        // The collector scans this block but does not free it, so a string stored in a slot stays
        // alive without other references. A null slot means not made yet, so the block has to
        // start zeroed.
        table.strings = static_cast<OrvaneString**>(OrvaneGCAllocateUncollectable(sizeof(OrvaneString*) * entries.size()));
        if (table.strings == nullptr)
        {
            OrvaneLog("Managed runtime: out of memory for %zu string literals", entries.size());
            // Without slots there must be no entries either, or an index could pass the bounds
            // check and reach a null array.
            entries.clear();
            payload.clear();
        }
    }
    table.entries = std::move(entries);
    table.payload = std::move(payload);
    table.loaded = true;
    // Comes after the table is filled; the release pairs with the acquire in
    // OrvaneMetadataGeneration.
    s_Generation.fetch_add(1, std::memory_order_release);
}

// The caller must hold the table's mutex, which is not recursive.
bool LoadLocked(LiteralTable& table, const std::string& dataFolder)
{
    // Empties the table first, so that each early return below leaves no literals. A successful
    // load thus moves the generation on twice.
    Install(table, {}, {});
    if (dataFolder.empty())
        return false;
    const std::string path = dataFolder + "/" + kOrvaneMetadataFolder + "/" + kOrvaneMetadataFileName;
    std::vector<unsigned char> bytes;
    bool missing = false;
    if (!ReadWholeFile(path, bytes, missing))
    {
        if (!missing)
            OrvaneLog("Managed runtime: the metadata file '%s' cannot be read; no string literals", path.c_str());
        return false;
    }
    std::vector<OrvaneMetadataLiteral> entries;
    std::vector<unsigned char> payload;
    if (const char* reason = Parse(bytes, entries, payload))
    {
        OrvaneLog("Managed runtime: the metadata file '%s' is %s; no string literals", path.c_str(), reason);
        return false;
    }
    Install(table, std::move(entries), std::move(payload));
    return true;
}
}

bool OrvaneLoadMetadata(const std::string& dataFolder)
{
    LiteralTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return LoadLocked(table, dataFolder);
}

uint32_t OrvaneMetadataGeneration()
{
    return s_Generation.load(std::memory_order_acquire);
}

OrvaneString* OrvaneStringLiteral(uint32_t index)
{
    LiteralTable& table = Table();
    // Held until the string is stored, so two threads asking for the same index get the same
    // string.
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.loaded)
        LoadLocked(table, OrvaneDataFolder());
    if (index >= table.entries.size())
    {
        OrvaneLog("Managed runtime: string literal %u does not exist (%zu literals)", index, table.entries.size());
        return nullptr;
    }
    if (table.strings[index] != nullptr)
        return table.strings[index];
    const OrvaneMetadataLiteral& entry = table.entries[index];
    // An empty vector may have a null data pointer, so a table holding only zero-length literals
    // uses a non-null base instead.
    const char* payload = table.payload.empty() ? "" : reinterpret_cast<const char*>(table.payload.data());
    // A failed allocation leaves the slot null, and the next request for this index tries again.
    table.strings[index] = OrvaneTryNewString(payload + entry.offset, entry.length);
    if (table.strings[index] == nullptr)
        OrvaneLog("Managed runtime: out of memory for string literal %u", index);
    return table.strings[index];
}

extern "C" {

OrvaneString* orvane_string_literal(uint32_t index) { return OrvaneStringLiteral(index); }
}
