// LoadImage over JPEG bytes. A plain library read of the same bytes is the check beside it:
// an image whose scan data runs out there must not load as a success. Inputs whose header
// declares more than 2048 x 2048 pixels are skipped; they cost only time and memory.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "Fuzz/FuzzSupport.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

namespace
{
struct PlainRead
{
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    uint64_t pixels = 0;
    bool scanDataRanOut = false;
};

void OnPlainError(j_common_ptr info)
{
    std::longjmp(static_cast<PlainRead*>(info->client_data)->jump, 1);
}

void OnPlainMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER)
        static_cast<PlainRead*>(info->client_data)->scanDataRanOut = true;
}

// The library's own memory source over the bytes: the declared pixel count (0 when the header
// does not read) and, when decodeAll is set, whether the scan data ran out on the way.
uint64_t ReadPlain(const uint8_t* data, size_t size, bool decodeAll, bool& scanDataRanOut)
{
    PlainRead read;
    read.decompressor.err = jpeg_std_error(&read.errors);
    read.errors.error_exit = OnPlainError;
    read.errors.emit_message = OnPlainMessage;
    read.decompressor.client_data = &read;
    std::vector<uint8_t> row;
    jpeg_create_decompress(&read.decompressor);
    if (setjmp(read.jump) == 0)
    {
        jpeg_mem_src(&read.decompressor, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&read.decompressor, TRUE) == JPEG_HEADER_OK)
            read.pixels = uint64_t(read.decompressor.image_width) * read.decompressor.image_height;
        if (decodeAll && read.pixels != 0)
        {
            jpeg_start_decompress(&read.decompressor);
            row.resize(size_t(read.decompressor.output_width) * size_t(read.decompressor.output_components));
            while (read.decompressor.output_scanline < read.decompressor.output_height)
            {
                JSAMPROW pointer = row.data();
                jpeg_read_scanlines(&read.decompressor, &pointer, 1);
            }
        }
    }
    jpeg_destroy_decompress(&read.decompressor);
    scanDataRanOut = read.scanDataRanOut;
    return read.pixels;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    if (!IsGfxDevice())
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] != 0xFF)
        return 0;
    bool scanDataRanOut = false;
    if (ReadPlain(data, size, false, scanDataRanOut) > 2048u * 2048u)
        return 0;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    const bool loaded = ImageConversion::LoadImage(*texture, data, size, false, false);
    Object::DestroySingleObject(texture);
    if (loaded)
    {
        ReadPlain(data, size, true, scanDataRanOut);
        if (scanDataRanOut)
            __builtin_trap();
    }
    return 0;
}
