/*
 * Turns the bytes of an encoded image into texture pixels. LoadImage picks a decoder by the first
 * byte, and TryDecode opens it, sizes the texture from the header and lets it write straight into
 * level 0. If that fails at any step, FillPlaceholder overwrites whatever was left. Both outcomes
 * meet in one ApplyPixelChanges call, so a failed load is applied too.
 */
#include "Modules/ImageConversion/ImageConversion.h"

#include <cstring>

#include "Modules/ImageConversion/JpegDecoder.h"
#include "Modules/ImageConversion/PngDecoder.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// An 8 x 8 red question mark on white, RGB24, bottom row first.
const char* const kPlaceholderRows[8] = {
    "WWWRRWWW",
    "WWWRRWWW",
    "WWWWWWWW",
    "WWWRRWWW",
    "WWWWRRWW",
    "WRRWWRRW",
    "WRRWWRRW",
    "WWRRRRWW",
};

bool TryDecode(ImageDecoder& decoder, Texture2D& texture, const uint8_t* bytes, size_t length, TextureFormat format, core::string& error)
{
    // The decoder keeps a pointer to this local, and Decode goes on reading where Open stopped, so
    // both calls must happen while it is in scope.
    MemoryReadSource source = {bytes, length};
    if (!decoder.Open(MemoryReadSource::Read, &source))
    {
        error = decoder.GetError();
        return false;
    }
    ImageReference destination;
    if (!ImageDecoder::DecodeToTexture(texture, format, decoder.GetWidth(), decoder.GetHeight(), destination))
    {
        error = "the texture cannot hold an image of that size";
        return false;
    }
    decoder.Decode(destination.GetImageData(), destination.GetRowBytes(), true, format);
    if (decoder.HasFailed())
    {
        error = decoder.GetError();
        return false;
    }
    return true;
}

bool FillPlaceholder(Texture2D& texture)
{
    if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1))
        return false;
    ImageReference view;
    if (!texture.GetPixelsRaw(view, 0, 0))
        return false;
    for (int32_t row = 0; row < 8; ++row)
    {
        uint8_t* pixel = view.GetRowPtr(row);
        for (int32_t column = 0; column < 8; ++column, pixel += 3)
        {
            // Red is 0xFF for both colours, so green and blue alone tell them apart: row 0, column
            // 3 is 'R' and becomes FF 00 00.
            const bool red = kPlaceholderRows[row][column] == 'R';
            pixel[0] = 0xFF;
            pixel[1] = red ? 0x00 : 0xFF;
            pixel[2] = red ? 0x00 : 0xFF;
        }
    }
    return true;
}
}

namespace ImageConversion
{
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable)
{
    // Compressing on the device is not offered: a compress request decodes uncompressed.
    (void)compress;
    // Comes before any decoding because DecodeToTexture may write into the pixel data the texture
    // already holds.
    texture.UnshareTextureData();
    bool loaded = false;
    core::string error = "the data is neither a PNG nor a JPEG image";
    if (bytes != nullptr && length != 0)
    {
        // One byte selects the decoder and the library checks the rest. Other first bytes, like
        // null or empty input, leave the default error text in place.
        if (bytes[0] == 0xFF)
        {
            JpegDecoder decoder;
            loaded = TryDecode(decoder, texture, bytes, length, kTexFormatRGB24, error);
        }
        if (!loaded && bytes[0] == 0x89)
        {
            PngDecoder decoder;
            loaded = TryDecode(decoder, texture, bytes, length, kTexFormatARGB32, error);
        }
    }
    if (!loaded)
    {
        LogFormatted(kLogModeError, texture.GetInstanceID(), __LINE__, "LoadImage failed: %s", error.c_str());
        FillPlaceholder(texture);
    }
    texture.ApplyPixelChanges(true, markNonReadable);
    return loaded;
}
}
