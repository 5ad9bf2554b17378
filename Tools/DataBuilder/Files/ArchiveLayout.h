#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveWriterMember;

// A node as the writers lay it out in the uncompressed stream.
struct LaidOutNode
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
};

// Appends the members' bytes to the stream in the given order and answers their nodes.
std::vector<LaidOutNode> LayOutMembers(const std::vector<ArchiveWriterMember>& members, std::vector<uint8_t>& stream);

// Replaces the file's contents; false when it cannot be written whole.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
