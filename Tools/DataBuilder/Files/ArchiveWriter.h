#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One member file to pack.
struct ArchiveWriterMember
{
    std::string path;            // "/"-separated, relative
    std::vector<uint8_t> bytes;
    uint32_t flags = 0;          // ArchiveNodeFlags
};

struct ArchiveWriterSettings
{
    uint32_t blockSize = 128 * 1024;    // uncompressed bytes per block
    uint32_t blockCompression = 2;      // CompressionKind of every block
    bool streamed = false;              // mark blocks to be decoded piece by piece
    uint32_t blocksInfoCompression = 0; // CompressionKind of the block table and directory
    bool blocksInfoAtEnd = false;
    bool longHeader = false;            // pad the header to the 36-byte rule
    bool directoryNodes = true;         // add a node for every folder of the member paths
    std::string playerVersion = "5.x.x";
    std::string engineVersion;          // empty: the engine's own release version
};

// Packs members into a "VorelFS" archive of the current format. Members are laid out in path
// order; a block that does not shrink is stored as it is (both sizes equal) whatever its kind.
class ArchiveWriter
{
public:
    // A later member with the same path replaces the earlier one.
    void AddFile(const std::string& path, const void* bytes, size_t size, uint32_t flags);
    // Every regular file below the folder, under prefix + its relative path; flags by name
    // (see SerializedFileFlags). False when the folder cannot be listed.
    bool AddFolder(const std::string& folder, const std::string& prefix, const std::string& skipName);

    bool Write(const ArchiveWriterSettings& settings, std::vector<uint8_t>& archive) const;
    bool WriteToFile(const ArchiveWriterSettings& settings, const std::string& path) const;

    const std::vector<ArchiveWriterMember>& GetMembers() const { return m_Members; }

private:
    std::vector<ArchiveWriterMember> m_Members;
};

// Node flags the player gives a member by its name: serialized file (4) when it has no
// extension or the extension "assets" or "sharedAssets".
uint32_t SerializedFileFlags(const std::string& path);

// Packs a Data folder into its "data.vorel3d" beside the files; answers the archive's path, or
// an empty string on failure.
std::string BuildPlayerDataArchive(const std::string& dataFolder, const ArchiveWriterSettings& settings);

// The older forms, as minimal images: a "VorelRaw" (plain) or "VorelWeb" (LZMA) archive of
// one stream with the directory at its start, and a "VorelArchive" format-5 archive with a
// block table. Offsets and sizes of the old forms are 32-bit.
bool WriteOldStreamArchive(bool web, uint32_t formatVersion, const std::vector<ArchiveWriterMember>& members,
    std::vector<uint8_t>& archive);
bool WriteOldFormArchive(const std::vector<ArchiveWriterMember>& members, uint32_t blockSize, uint32_t blockCompression,
    std::vector<uint8_t>& archive);
