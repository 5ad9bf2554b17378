#pragma once

#include <cstdint>

struct ChannelInfo;

// How engine formats become Metal pixel and vertex formats and back, and what the backend needs
// to know of each pixel format. Pure functions; unknown inputs give Invalid (0) or 0.

// The pixel format of a texture format (the sRGB form where one exists and sRGB is asked for);
// uploadFormat gets the texture format the data is converted to before upload. May be null.
uint32_t GetMetalPixelFormatForTextureFormat(int32_t textureFormat, bool sRGB, int32_t* uploadFormat);
// Render-texture formats 0 to 27; depth formats (1, 3, 21) and others give Invalid.
uint32_t GetMetalColorSurfaceFormat(int32_t renderTextureFormat, bool sRGB);
uint32_t GetMetalDepthSurfaceFormat(int32_t depthFormat);
uint32_t GetMetalStencilSurfaceFormat(int32_t depthFormat);
// The texture format the CPU reads a surface of the pixel format back as.
int32_t GetReadbackTextureFormat(uint32_t pixelFormat);
// The texture format whose pixels a pixel format stores byte for byte (either colour space);
// 0 for compressed formats and those the engine has no texture format for.
int32_t GetTextureFormatForMetalPixelFormat(uint32_t pixelFormat);
// 0 for compressed and unknown formats.
uint32_t GetMetalPixelFormatBytes(uint32_t pixelFormat);
// The edge of a compression block in pixels; 1 for uncompressed formats.
uint32_t GetMetalPixelFormatBlockEdge(uint32_t pixelFormat);
bool IsCopyCompatibleColorFormat(uint32_t pixelFormat);
bool IsBlendableColorFormat(uint32_t pixelFormat);
// From a channel's format code and the low 3 bits of its dimension.
uint32_t GetMetalVertexFormat(const ChannelInfo& channel);
uint32_t GetMetalVertexFormatForDataType(uint32_t dataType);
// The byte size of the type rounded up to a power of two (0 for unknown types); format gets the
// vertex format of the same shape (Invalid for matrices and Bool). Format may be null.
uint32_t GetMetalAttributeFormatForDataType(uint32_t dataType, uint32_t* format);
