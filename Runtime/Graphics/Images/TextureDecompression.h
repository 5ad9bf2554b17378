#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

// Decodes the blocks of one width x height image of `format` into plain pixels of
// `destinationFormat` (4 RGBA32, or the compact 7, 13, 63, 62 a family offers), rows
// `destinationPitch` texels apart, at most `destinationRows` rows. Handles PVRTC (30-33), ETC,
// ETC2 and unsigned EAC (34, 41, 43, 45-47) and ASTC (48-59); every other format (DXT, BC,
// crunched, signed EAC 42 and 44) returns false and writes nothing.
bool DecompressNativeTextureFormat(TextureFormat format, TextureFormat destinationFormat, int32_t width, int32_t height,
    const uint8_t* source, int32_t destinationPitch, int32_t destinationRows, uint8_t* destination);

// PVRTC (version 1) into RGBA32; 2 or 4 bits per texel; at least 2 blocks each way are read.
void DecodePVRTC(const uint8_t* source, int32_t width, int32_t height, bool twoBitsPerTexel,
    int32_t destinationPitch, int32_t destinationRows, uint8_t* destination);
// ASTC blocks of blockWidth x blockHeight texels into RGBA32 through the ASTC codec kit.
bool DecodeASTCImage(const uint8_t* source, int32_t width, int32_t height, int32_t destinationPitch, int32_t destinationRows,
    uint8_t* destination, int32_t blockWidth, int32_t blockHeight);
