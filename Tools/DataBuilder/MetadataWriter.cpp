/*
 * Collects strings and lays them out as one block of bytes: a header, then one offset-and-length
 * record per string, then the string bytes end to end. WriteToDataFolder takes that block from
 * Build and puts it on disk at the path PathIn gives. Build leaves the stored list unchanged, so
 * strings can still be added and the block built again.
 */
#include "Tools/DataBuilder/MetadataWriter.h"

#include <cstring>
#include <filesystem>

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadataFormat.h"
#include "Tools/DataBuilder/Files/ArchiveLayout.h"

namespace
{
template<class T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}
}

uint32_t MetadataWriter::AddStringLiteral(const std::string& text)
{
    m_Literals.push_back(text);
    return static_cast<uint32_t>(m_Literals.size() - 1);
}

std::vector<uint8_t> MetadataWriter::Build() const
{
    uint64_t payloadSize = 0;
    for (const std::string& literal : m_Literals)
        payloadSize += literal.size();
    // The sum is kept in 64 bits so that it can be tested before the casts below cut sizes to 32
    // bits.
    if (payloadSize > UINT32_MAX || m_Literals.size() > UINT32_MAX / sizeof(OrvaneMetadataLiteral))
        return {};

    std::vector<uint8_t> bytes;
    Append(bytes, OrvaneMetadataHeader { kOrvaneMetadataMagic, kOrvaneMetadataVersion, static_cast<uint32_t>(m_Literals.size()),
        static_cast<uint32_t>(payloadSize) });
    // Offsets count from the first string byte: lengths 11, 0 and 8 give offsets 0, 11 and 11.
    uint32_t offset = 0;
    for (const std::string& literal : m_Literals)
    {
        Append(bytes, OrvaneMetadataLiteral { offset, static_cast<uint32_t>(literal.size()) });
        offset += static_cast<uint32_t>(literal.size());
    }
    for (const std::string& literal : m_Literals)
        bytes.insert(bytes.end(), literal.begin(), literal.end());
    return bytes;
}

std::string MetadataWriter::PathIn(const std::string& dataFolder)
{
    return dataFolder + "/" + kOrvaneMetadataFolder + "/" + kOrvaneMetadataFileName;
}

bool MetadataWriter::WriteToDataFolder(const std::string& dataFolder) const
{
    const std::vector<uint8_t> bytes = Build();
    // With no literals there is still a header, so no bytes means a size did not fit.
    if (bytes.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(dataFolder + "/" + kOrvaneMetadataFolder, error);
    if (error)
        return false;
    return WriteBytesToFile(PathIn(dataFolder), bytes);
}
