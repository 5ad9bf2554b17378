/*
 * Drives libpng in two steps that share one read struct: ReadHeader creates it and stops before
 * the pixel data, and Decode requests the conversions and reads the rows into the destination.
 * Input comes through ReadPngBytes. Errors go through OnPngError, which records the message and
 * jumps to the setjmp of the method that is running.
 */
#include "Modules/ImageConversion/PngDecoder.h"

#include <csetjmp>
#include <png.h>

#include "Runtime/Containers/DynamicArray.h"

namespace
{
// libpng's own version check compares only the major and minor numbers.
const char kPngVersion[] = "1.6.10";

// libpng does not allow an error handler to return, so this ends in a jump. The method running
// must therefore have called setjmp itself.
void OnPngError(png_structp png, png_const_charp message)
{
    static_cast<ImageDecoder*>(png_get_error_ptr(png))->Fail(message);
    png_longjmp(png, 1);
}

// Replaces the default handler, which would print the warning.
void OnPngWarning(png_structp, png_const_charp)
{
}

void ReadPngBytes(png_structp png, png_bytep destination, size_t size)
{
    ImageDecoder* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    // libpng expects exactly the requested count, so a short read has to be raised as an error.
    // Otherwise it would parse bytes that were not filled.
    if (decoder->Read(destination, size) < size)
        png_error(png, "Read Error");
}
}

PngDecoder::~PngDecoder()
{
    DestroyLibraryState();
}

void PngDecoder::DestroyLibraryState()
{
    if (m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // The info struct may still be null if its creation failed.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

bool PngDecoder::ReadHeader()
{
    // The callbacks cast the void pointer back to ImageDecoder, so it must be passed as that type
    // and not as PngDecoder.
    png_structp png = png_create_read_struct(kPngVersion, static_cast<ImageDecoder*>(this), OnPngError, OnPngWarning);
    if (png == nullptr)
    {
        Fail("Could not create the PNG read structure");
        return false;
    }
    // Stored before anything can jump, so that DestroyLibraryState finds both structs on the error
    // path.
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    m_Info = info;
    if (info == nullptr)
    {
        Fail("Could not create the PNG info structure");
        DestroyLibraryState();
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        // Has no effect on the message when OnPngError has already recorded a more exact one.
        Fail("PNG header could not be read");
        DestroyLibraryState();
        return false;
    }
    png_set_read_fn(png, static_cast<ImageDecoder*>(this), ReadPngBytes);
    png_read_info(png, info);
    m_Width = png_get_image_width(png, info);
    m_Height = png_get_image_height(png, info);
    return true;
}

void PngDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    if (format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32)
    {
        Fail("PNG images decode only into RGBA32, ARGB32 or BGRA32");
        DestroyLibraryState();
        return;
    }
    // Built and sized before setjmp, so after a jump it is still intact and its destructor runs on
    // the normal return.
    dynamic_array<png_bytep> rows(kMemTempAlloc);
    rows.resize_uninitialized(m_Height);
    if (setjmp(png_jmpbuf(png)))
    {
        DestroyLibraryState();
        return;
    }
    const int32_t colorType = png_get_color_type(png, info);
    // A transparency chunk counts as alpha because it is expanded to a full channel below, so no
    // filler is wanted.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (format == kTexFormatBGRA32)
        png_set_bgr(png);
    // Filler goes where the format keeps alpha: first for ARGB32, last for the others.
    if (!hasAlpha)
        png_set_filler(png, 0xFF, format == kTexFormatARGB32 ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
    if (format == kTexFormatARGB32)
        png_set_swap_alpha(png);
    png_set_strip_16(png);
    png_set_packing(png);
    // Chunks with a wrong checksum are used without a warning, so a bad checksum alone does not
    // fail the image.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Scales the samples to the full range, so a 1-bit value of 1 becomes 255.
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // Files that state no gamma keep their values.
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    // Applies the conversions requested above, so they must all come before it.
    png_read_update_info(png, info);
    for (uint32_t i = 0; i < m_Height; ++i)
        rows[i] = destination + size_t(flipVertically ? m_Height - 1 - i : i) * size_t(rowBytes);
    png_read_image(png, rows.data());
    // Reads through the end chunk, so data cut off after the last row still raises an error.
    png_read_end(png, nullptr);
}
