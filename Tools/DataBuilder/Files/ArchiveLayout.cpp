/*
 * Lays members end to end in one byte stream, recording where each begins, and writes finished
 * byte vectors to disk for the archive writers.
 */
#include "Tools/DataBuilder/Files/ArchiveLayout.h"

#include <fstream>

#include "Tools/DataBuilder/Files/ArchiveWriter.h"

std::vector<LaidOutNode> LayOutMembers(const std::vector<ArchiveWriterMember>& members, std::vector<uint8_t>& stream)
{
    std::vector<LaidOutNode> nodes;
    nodes.reserve(members.size());
    for (const ArchiveWriterMember& member : members)
    {
        // The offset is the stream's size before the append: members of 3 and 5 bytes get offsets
        // 0 and 3 in an empty stream.
        nodes.push_back({ member.path, stream.size(), member.bytes.size(), member.flags });
        stream.insert(stream.end(), member.bytes.begin(), member.bytes.end());
    }
    return nodes;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes; a failed flush is a failed write.
    output.close();
    return !output.fail();
}
