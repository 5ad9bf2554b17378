#pragma once
// The layout of the managed metadata file "Metadata/global-metadata.dat" in the data folder,
// shared by the data builder that writes it and the runtime that reads it. Little-endian:
//
//   header     OrvaneMetadataHeader (16 bytes)
//   table      one OrvaneMetadataLiteral per string literal, literal N at entry N
//   payload    the literals' UTF-8 bytes, each entry's range inside it
//
// The file is exactly header + table + payload long; anything else is a damaged file.
#include <cstdint>

constexpr const char* kOrvaneMetadataFolder = "Metadata";
constexpr const char* kOrvaneMetadataFileName = "global-metadata.dat";
constexpr uint32_t kOrvaneMetadataMagic = 0x444D564F;   // "OVMD" in file order
constexpr uint32_t kOrvaneMetadataVersion = 1;

struct OrvaneMetadataHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t literalCount;
    uint32_t payloadSize;       // bytes after the table
};

struct OrvaneMetadataLiteral
{
    uint32_t offset;            // from the start of the payload
    uint32_t length;            // bytes of UTF-8
};

static_assert(sizeof(OrvaneMetadataHeader) == 16 && sizeof(OrvaneMetadataLiteral) == 8);
