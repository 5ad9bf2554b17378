#pragma once

#include <cstdint>

// Software decoders of ETC, ETC2 and EAC 4x4 blocks. `source` holds the blocks of a width x height
// image row by row; the destination is written with a row pitch of destinationWidth texels and
// must be at least as large as the image in both directions. They allocate nothing.
void DecodeETC2RGBToRGB565(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2RGBToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2PunchthroughToRGBA4444(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2PunchthroughToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2RGBA8ToRGBA4444(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2RGBA8ToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeEACRToR8(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeEACRToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeEACRGToRG16(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
void DecodeEACRGToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight);
