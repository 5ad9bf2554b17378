#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;

namespace ImageConversion
{
// Fills the texture from the bytes of a PNG or JPEG file, resizing and reformatting it to the
// image (rows stored bottom-up: the image's top row last), then applies it. Bytes that are neither
// or fail to decode leave an 8 x 8 question-mark picture, log why and return false. A compress
// request decodes uncompressed. With markNonReadable the CPU copy goes after the upload.
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable);
}
