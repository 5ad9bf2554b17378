#pragma once

#include <cstdint>

class ImageReference;

// The CPU image blitter: copies, converts between plain formats and scales (mode 0 copy, 1 point,
// 2 bilinear) one view into another, row by row. Views without data or with a zero size are left
// alone; failures are logged and leave the destination unchanged.
void BlitPixels(const ImageReference& source, const ImageReference& destination, int32_t mode);
// The same with the source read bottom-up.
void BlitPixelsFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode);
// Copies or converts the source with its top-left pixel at destination (x, y), unscaled, clipped.
void BlitPixelsAtOffset(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
void BlitPixelsAtOffsetFlipped(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// Colour bytes r, g, b, a; mask bit 0 selects R, G, B, bit 1 alpha.
void ClearPixels(const ImageReference& image, const uint8_t color[4], uint32_t channelMask);
void FlipPixelRowsY(const ImageReference& image);
