#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the managed runtime's metadata file "Metadata/global-metadata.dat": the game's string
// literals, literal N being the Nth one added (layout in OrvaneMetadataFormat.h).
class MetadataWriter
{
public:
    // The literal's index; texts are UTF-8.
    uint32_t AddStringLiteral(const std::string& text);

    // The file's bytes; empty when the literals do not fit the format's 32-bit sizes.
    std::vector<uint8_t> Build() const;
    // Writes the file under the data folder, creating its "Metadata" folder.
    bool WriteToDataFolder(const std::string& dataFolder) const;
    static std::string PathIn(const std::string& dataFolder);

private:
    std::vector<std::string> m_Literals;
};
