/*
 * Gathers files in memory and turns them into one archive image. Writing sorts the members by
 * path, joins them into a single stream, cuts that into packed blocks, and only then builds the
 * table of blocks and nodes, because the table records the stored block sizes. The header comes
 * last in preparation but first in the output, since it holds the sizes and flags of all the rest.
 * Packing a whole folder runs the same path after reading the files from disk.
 */
#include "Tools/DataBuilder/Files/ArchiveWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/File/Archive/ArchiveFormat.h"
#include "Runtime/File/Compression/Decompressor.h"
#include "Tools/DataBuilder/Files/ArchiveLayout.h"
#include "Tools/DataBuilder/Files/BigEndianWriter.h"
#include "Tools/DataBuilder/Files/BlockCompressor.h"

namespace
{
std::string ReleaseVersion(const std::string& requested)
{
    if (!requested.empty())
        return requested;
    // Keeps the text up to the first space. Without a space, find answers npos and substr keeps
    // the whole text.
    std::string text = EngineVersionString();
    return text.substr(0, text.find(' '));
}

// Members and their folders, in path order, with their places in the uncompressed stream.
std::vector<LaidOutNode> LayOutWithFolders(const std::vector<ArchiveWriterMember>& members, bool folders,
    std::vector<uint8_t>& stream)
{
    std::set<std::string> folderPaths;
    if (folders)
    {
        for (const ArchiveWriterMember& member : members)
        {
            // Every slash ends one folder path: "x/y/z.txt" gives "x" and "x/y". The set merges
            // the folders that several members share.
            for (size_t slash = member.path.find('/'); slash != std::string::npos; slash = member.path.find('/', slash + 1))
                folderPaths.insert(member.path.substr(0, slash));
        }
    }
    // Sorting a copy leaves the writer's own members untouched and makes the stream independent of
    // the order in which files were added.
    std::vector<ArchiveWriterMember> ordered = members;
    std::sort(ordered.begin(), ordered.end(),
        [](const ArchiveWriterMember& a, const ArchiveWriterMember& b) { return a.path < b.path; });
    std::vector<LaidOutNode> nodes = LayOutMembers(ordered, stream);
    // A folder node has offset 0 and size 0, as it owns no bytes of the stream.
    for (const std::string& folder : folderPaths)
        nodes.push_back({ folder, 0, 0, kArchiveNodeDirectory });
    // The second sort puts the folders among the files. A prefix sorts before the longer path, so
    // "x" precedes "x/y", and a folder precedes its contents. Offsets are already fixed and travel
    // with their nodes.
    std::sort(nodes.begin(), nodes.end(), [](const LaidOutNode& a, const LaidOutNode& b) { return a.path < b.path; });
    return nodes;
}

std::vector<uint8_t> BlocksInfoBytes(const std::vector<PackedBlock>& blocks, const std::vector<LaidOutNode>& nodes)
{
    std::vector<uint8_t> bytes;
    BigEndianWriter writer(bytes);
    writer.Zeros(16);
    writer.U32(uint32_t(blocks.size()));
    for (const PackedBlock& block : blocks)
    {
        writer.U32(block.uncompressedSize);
        writer.U32(block.compressedSize);
        writer.U16(block.flags);
    }
    writer.U32(uint32_t(nodes.size()));
    for (const LaidOutNode& node : nodes)
    {
        writer.U64(node.offset);
        writer.U64(node.size);
        writer.U32(node.flags);
        writer.String(node.path);
    }
    return bytes;
}
}

uint32_t SerializedFileFlags(const std::string& path)
{
    return GetOldNodeFlags(core::string(path.c_str()));
}

void ArchiveWriter::AddFile(const std::string& path, const void* bytes, size_t size, uint32_t flags)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    ArchiveWriterMember member{ path, std::vector<uint8_t>(data, data + size), flags };
    for (ArchiveWriterMember& existing : m_Members)
    {
        if (existing.path == path)
        {
            // Replaces bytes and flags in place, so paths stay unique in the list, and the entry
            // keeps its position.
            existing = std::move(member);
            return;
        }
    }
    m_Members.push_back(std::move(member));
}

bool ArchiveWriter::AddFolder(const std::string& folder, const std::string& prefix, const std::string& skipName)
{
    std::error_code error;
    // With the error code, a folder that cannot be opened is answered with false instead of an
    // exception.
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error)
        return false;
    for (const std::filesystem::directory_entry& entry : walk)
    {
        if (!entry.is_regular_file())
            continue;
        // The generic form separates with "/" on every platform, as member paths require.
        std::string relative = std::filesystem::relative(entry.path(), folder).generic_string();
        // The whole relative path is compared, so only a file directly in the folder is skipped;
        // one of the same name in a subfolder is still packed.
        if (relative == skipName)
            continue;
        std::ifstream input(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves the stream failed without end-of-file and stops
        // the walk. Members added before it remain in the writer.
        if (!input.good() && !input.eof())
            return false;
        std::string path = prefix + relative;
        AddFile(path, bytes.data(), bytes.size(), SerializedFileFlags(path));
    }
    return true;
}

bool ArchiveWriter::Write(const ArchiveWriterSettings& settings, std::vector<uint8_t>& archive) const
{
    std::vector<uint8_t> stream;
    std::vector<LaidOutNode> nodes = LayOutWithFolders(m_Members, settings.directoryNodes, stream);
    std::vector<PackedBlock> blocks;
    std::vector<uint8_t> data;
    if (!PackBlocks(stream, settings.blockSize, settings.blockCompression, settings.streamed, blocks, data))
        return false;

    std::vector<uint8_t> blocksInfo = BlocksInfoBytes(blocks, nodes);
    // The kind may still fall back to none below, so the header flags must be composed after that
    // decision.
    uint32_t infoKind = settings.blocksInfoCompression;
    std::vector<uint8_t> storedInfo = blocksInfo;
    if (infoKind != kCompressionNone)
    {
        std::vector<uint8_t> compressed;
        if (!CompressBlock(infoKind, blocksInfo.data(), blocksInfo.size(), compressed))
            return false;
        // The stored table may not be larger than the table itself.
        if (compressed.size() <= blocksInfo.size())
            storedInfo.swap(compressed);
        else
            infoKind = kCompressionNone;
    }

    ArchiveHeader header;
    header.playerVersion = settings.playerVersion.c_str();
    header.engineVersion = ReleaseVersion(settings.engineVersion).c_str();
    header.flags = infoKind | kArchiveDirectoryInBlocksInfo | (settings.blocksInfoAtEnd ? uint32_t(kArchiveBlocksInfoAtEnd) : 0u)
        | (settings.longHeader ? uint32_t(kArchiveLongHeader) : 0u);
    // Asked only once the version strings and flags are filled in, as the long-header flag affects
    // the length.
    uint64_t headerLength = GetArchiveHeaderLength(header);

    archive.clear();
    BigEndianWriter writer(archive);
    writer.String(kArchiveSignature);
    writer.U32(kArchiveFormatVersion);
    writer.String(settings.playerVersion);
    writer.String(header.engineVersion.c_str());
    // The total size is the same whether the table lies before or after the data.
    writer.U64(headerLength + storedInfo.size() + data.size());
    writer.U32(uint32_t(storedInfo.size()));
    writer.U32(uint32_t(blocksInfo.size()));
    writer.U32(header.flags);
    // The archive was cleared above, so its size is the number of header bytes written so far, and
    // the zeros fill up to the computed length. The subtraction is unsigned: the computed length
    // must not be below what was written.
    writer.Zeros(headerLength - archive.size());
    if (!settings.blocksInfoAtEnd)
        writer.Bytes(storedInfo.data(), storedInfo.size());
    writer.Bytes(data.data(), data.size());
    if (settings.blocksInfoAtEnd)
        writer.Bytes(storedInfo.data(), storedInfo.size());
    return true;
}

bool ArchiveWriter::WriteToFile(const ArchiveWriterSettings& settings, const std::string& path) const
{
    std::vector<uint8_t> archive;
    // A failed build stops here, before an existing file at the path is truncated.
    return Write(settings, archive) && WriteBytesToFile(path, archive);
}

std::string BuildPlayerDataArchive(const std::string& dataFolder, const ArchiveWriterSettings& settings)
{
    const std::string archiveName = "data.vorel3d";
    ArchiveWriter writer;
    // An archive left by an earlier run lies in the same folder; skipping its name keeps it from
    // being packed into the new one.
    if (!writer.AddFolder(dataFolder, "", archiveName))
        return std::string();
    std::string path = dataFolder + "/" + archiveName;
    return writer.WriteToFile(settings, path) ? path : std::string();
}
