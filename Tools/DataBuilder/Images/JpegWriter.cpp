/*
 * Encodes RGB pixels to a JPEG in memory with libjpeg, and edits finished JPEG bytes: one function
 * cuts them off after the first scan header, the other overwrites the size stored in the frame
 * header. Both find their place by searching for a marker.
 */
#include "Tools/DataBuilder/Images/JpegWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<uint8_t> WriteJpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t quality, bool progressive)
{
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which may already report errors through it.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&compressor, &output, &outputSize);
    compressor.image_width = JDIMENSION(width);
    compressor.image_height = JDIMENSION(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and progression
    // change the defaults and so come after.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&compressor);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height)
    {
        // Rows are packed, width * 3 bytes each with no padding. The library only reads them,
        // hence the const_cast.
        JSAMPROW row = const_cast<uint8_t*>(rgb) + size_t(compressor.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    std::vector<uint8_t> bytes(output, output + outputSize);
    jpeg_destroy_compress(&compressor);
    // The library allocated this buffer and leaves it to the caller, so it is freed after the
    // copy.
    free(output);
    return bytes;
}

namespace
{
// The offset of the first marker of that kind; the size when there is none.
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t kind)
{
    // A match always has its two length bytes behind it.
    for (size_t offset = 0; offset + 4 <= jpeg.size(); ++offset)
    {
        if (jpeg[offset] == 0xFF && jpeg[offset + 1] == kind)
            return offset;
    }
    return jpeg.size();
}

const uint8_t kStartOfScan = 0xDA;
const uint8_t kBaselineFrame = 0xC0;
}

std::vector<uint8_t> JpegHeadersOnly(const std::vector<uint8_t>& jpeg)
{
    const size_t scan = FindMarker(jpeg, kStartOfScan);
    if (scan == jpeg.size())
        return jpeg;
    // The length counts its own two bytes but not the marker's: length bytes 00 0C, 12, end the
    // header 14 bytes after scan.
    const size_t end = scan + 2 + (size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
    return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::min(end, jpeg.size()));
}

void SetJpegFrameSize(std::vector<uint8_t>& jpeg, int32_t width, int32_t height)
{
    // Marker, length (2), precision (1), then height and width, big-endian.
    const size_t frame = FindMarker(jpeg, kBaselineFrame);
    // Also covers a missing marker, for which frame is the size; the bytes then stay unchanged.
    if (frame + 9 > jpeg.size())
        return;
    // A height of 300 is 0x012C and is stored as 01 2C.
    jpeg[frame + 5] = uint8_t(height >> 8);
    jpeg[frame + 6] = uint8_t(height);
    jpeg[frame + 7] = uint8_t(width >> 8);
    jpeg[frame + 8] = uint8_t(width);
}
