/*
 * Measures how long it takes to decode images and load textures, usually pairing a bare decoder
 * with the engine path that does the same work. PNG, JPEG and PVRTC inputs are generated once from
 * fixed seeds and kept in function-local statics, so both sides of a pair read identical bytes.
 * The setup hook fills those statics and makes a null device if there is none, which the texture
 * loads need before they can upload. After the runs, the PNG pair is checked against a time limit.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"
#include "Tools/DataBuilder/Images/JpegWriter.h"

namespace
{
const int32_t kImageSize = 1024;

// libpng write callback. The io pointer is the vector given to png_set_write_fn, and each chunk is
// appended in call order, so the vector ends up holding the complete file.
void AppendPngBytes(png_structp png, png_bytep data, size_t size)
{
    std::vector<uint8_t>& bytes = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + size);
}

// A 1024 x 1024 RGBA PNG of gradients with noise, so neither decoder meets trivial data.
std::vector<uint8_t> EncodeTestImage()
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, kImageSize, kImageSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A fixed seed gives the same pixels, and so the same decoding work, in each run.
    std::mt19937 random(7);
    std::vector<uint8_t> row(size_t(kImageSize) * 4);
    for (int32_t y = 0; y < kImageSize; ++y)
    {
        for (int32_t x = 0; x < kImageSize; ++x)
        {
            uint8_t* pixel = row.data() + size_t(x) * 4;
            // The cast wraps at 256, so the ramp repeats across the image: x = 300 with noise 5
            // gives 305, stored as 49.
            pixel[0] = uint8_t(x + (random() & 7));
            pixel[1] = uint8_t(y + (random() & 7));
            pixel[2] = uint8_t((x ^ y) & 0xFF);
            // Alpha stays between 240 and 255, so the fourth channel also carries noise.
            pixel[3] = uint8_t(255 - (random() & 15));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Encodes on the first call and returns the same vector afterwards. The reference stays valid
// until the program exits.
const std::vector<uint8_t>& TestImage()
{
    static const std::vector<uint8_t> bytes = EncodeTestImage();
    return bytes;
}

// Read cursor over an encoded image. It does not own the bytes, which must outlive the decode.
struct PngMemorySource
{
    const uint8_t* next;
    size_t remaining;
};

// libpng read callback, which must deliver exactly size bytes. When fewer remain, png_error does
// not return: it jumps back to the setjmp in DecodeWithLibpng, so the copy below cannot run past
// the end.
void ReadFromMemory(png_structp png, png_bytep destination, size_t size)
{
    PngMemorySource& source = *static_cast<PngMemorySource*>(png_get_io_ptr(png));
    if (size > source.remaining)
        png_error(png, "Read Error");
    memcpy(destination, source.next, size);
    source.next += size;
    source.remaining -= size;
}

// The baseline: libpng alone decoding the same bytes into an RGBA buffer.
void DecodeWithLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TestImage();
    std::vector<uint8_t> pixels(size_t(kImageSize) * kImageSize * 4);
    std::vector<png_bytep> rows(kImageSize);
    // The row pointers cut one contiguous buffer into image rows; row 2 starts at byte 2 * 1024 *
    // 4 = 8192.
    for (int32_t y = 0; y < kImageSize; ++y)
        rows[y] = pixels.data() + size_t(y) * kImageSize * 4;
    for (auto _ : state)
    {
        // Reading uses up the cursor, so each iteration starts with a new one at the first byte.
        PngMemorySource source = {bytes.data(), bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // setjmp returns 0 when first called and nonzero when libpng reports an error. png and
        // info are assigned before it and stay unchanged until destroyed, so both are still usable
        // in the cleanup.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_read_fn(png, &source, ReadFromMemory);
        png_read_info(png, info);
        // No transformations are requested, so rows keep the file's 8-bit RGBA layout of 4 bytes a
        // pixel, which the row pointers rely on.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// LoadImage into a texture without mips that already has the image's size and format: decode,
// then the upload to the (null) device.
void LoadIntoTexture(benchmark::State& state, const std::vector<uint8_t>& (*image)(), TextureFormat format)
{
    const std::vector<uint8_t>& bytes = image();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(kImageSize, kImageSize, format, Texture2D::kNoFill);
    for (auto _ : state)
    {
        if (!ImageConversion::LoadImage(*texture, bytes.data(), bytes.size(), false, false))
        {
            // Leaves the loop instead of returning, so the texture is still destroyed below.
            state.SkipWithError("LoadImage failed");
            break;
        }
        benchmark::DoNotOptimize(texture);
    }
    Object::DestroySingleObject(texture);
}

// A 1024 x 1024 baseline JPEG of the same kind of gradients with noise, quality 90.
std::vector<uint8_t> EncodeTestJpeg()
{
    std::mt19937 random(11);
    std::vector<uint8_t> rgb(size_t(kImageSize) * kImageSize * 3);
    for (int32_t y = 0; y < kImageSize; ++y)
        for (int32_t x = 0; x < kImageSize; ++x)
        {
            uint8_t* pixel = rgb.data() + (size_t(y) * kImageSize + size_t(x)) * 3;
            pixel[0] = uint8_t(x + (random() & 7));
            pixel[1] = uint8_t(y + (random() & 7));
            pixel[2] = uint8_t((x ^ y) & 0xFF);
        }
    return WriteJpeg(rgb.data(), kImageSize, kImageSize, 90, false);
}

const std::vector<uint8_t>& TestJpeg()
{
    static const std::vector<uint8_t> bytes = EncodeTestJpeg();
    return bytes;
}

// The baseline: libjpeg-turbo alone decoding the same bytes into an RGB buffer, row by row.
void DecodeWithLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TestJpeg();
    std::vector<uint8_t> pixels(size_t(kImageSize) * kImageSize * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct decompressor;
        jpeg_error_mgr errors;
        // The error handler has to be in place before jpeg_create_decompress, which may already
        // report errors through it. The standard handler exits the process on a fatal error, so
        // this loop has no failure branch.
        decompressor.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&decompressor);
        jpeg_mem_src(&decompressor, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&decompressor, TRUE);
        jpeg_start_decompress(&decompressor);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the
        // destination: scanline 100 goes to byte 100 * 1024 * 3 = 307200.
        while (decompressor.output_scanline < decompressor.output_height)
        {
            JSAMPROW pointer = pixels.data() + size_t(decompressor.output_scanline) * kImageSize * 3;
            jpeg_read_scanlines(&decompressor, &pointer, 1);
        }
        // Valid only once all scanlines have been read, which the loop above ensures.
        jpeg_finish_decompress(&decompressor);
        jpeg_destroy_decompress(&decompressor);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// A 512 x 512 4-bit PVRTC texture with its whole mip chain, of fixed pseudo-random blocks.
const int32_t kBlockImageSize = 512;
// The full chain from 512 down to 1: 512, 256, 128, 64, 32, 16, 8, 4, 2, 1.
const int32_t kBlockImageMips = 10;

const std::vector<uint8_t>& TestPVRTCChain()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> chain(size_t(CalculateMipChainSize(kBlockImageSize, kBlockImageSize, kTexFormatPVRTC4RGBA, kBlockImageMips)));
        std::mt19937 random(5);
        for (uint8_t& byte : chain)
            byte = uint8_t(random());
        return chain;
    }();
    return bytes;
}

// The baseline: the PVRTC decoder alone over each level, into one buffer.
void DecodePVRTCLevels(benchmark::State& state)
{
    const std::vector<uint8_t>& chain = TestPVRTCChain();
    std::vector<uint8_t> decoded(size_t(CalculateMipChainSize(kBlockImageSize, kBlockImageSize, kTexFormatRGBA32, kBlockImageMips)));
    for (auto _ : state)
    {
        uint64_t sourceOffset = 0;
        uint64_t decodedOffset = 0;
        for (int32_t mip = 0; mip < kBlockImageMips; ++mip)
        {
            // Level 0 is 512 wide and level 9 is 512 >> 9 = 1. The lower bound of 1 matters only
            // if the chain is made longer than that.
            const int32_t size = std::max(1, kBlockImageSize >> mip);
            DecodePVRTC(chain.data() + sourceOffset, size, size, false, size, size, decoded.data() + decodedOffset);
            // The compressed size comes from the format helper because half a byte per pixel fails
            // for tiny levels: 1 x 1 would round down to 0 bytes. The RGBA output is simply 4
            // bytes per pixel.
            sourceOffset += CalculateImageSize(size, size, kTexFormatPVRTC4RGBA);
            decodedOffset += uint64_t(size) * uint64_t(size) * 4;
        }
        benchmark::DoNotOptimize(decoded.data());
    }
}

// The fallback a device without PVRTC sampling runs on upload: every level into RGBA32.
void DecompressPVRTCFallback(benchmark::State& state)
{
    const std::vector<uint8_t>& chain = TestPVRTCChain();
    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    for (auto _ : state)
    {
        if (!DecompressUnsupportedTextureLevels(kTexFormatPVRTC4RGBA, kBlockImageSize, kBlockImageSize, kBlockImageMips, chain.data(), chain.size(), decoded))
        {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(decoded.data());
    }
}

// The loader's work on a stored readable cube array of two 64 x 64 cubes with mips: the binary
// read, the awakes and the upload to the null device.
void LoadStoredCubemapArray(benchmark::State& state)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderCapabilities |= kShaderCapabilityCubeMapArrays;
    // Only raises the limit, so a larger value already reported is kept.
    caps.maxTextureArraySlices = std::max(caps.maxTextureArraySlices, 256);
    auto produce = [] {
        Object* object = Object::Produce(&CubemapArray::s_TypeRecord, &CubemapArray::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        return static_cast<CubemapArray*>(object);
    };
    CubemapArray* stored = produce();
    if (!stored->InitTexture(64, 64, 2, kTexFormatRGBA32, true))
    {
        state.SkipWithError("InitTexture failed");
        return;
    }
    // Serialized once before timing; the loop then reads these bytes into the same loaded object
    // each time, so creating the object is not measured.
    const std::vector<uint8_t> bytes = SerializedObjectBytes(*stored);
    CubemapArray* loaded = produce();
    for (auto _ : state)
    {
        LoadStoredObject(*loaded, bytes);
        benchmark::DoNotOptimize(loaded->GetPixelData());
    }
    Object::DestroySingleObject(loaded);
    Object::DestroySingleObject(stored);
}

// PrintLimits looks up the two PNG results by these exact names, so a rename has to be made in
// both places.
BENCHMARK(DecodeWithLibpng)->Name("PNG1024_libpng")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadIntoTexture, png, TestImage, kTexFormatARGB32)->Name("PNG1024_LoadImage")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWithLibjpeg)->Name("JPEG1024_libjpeg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadIntoTexture, jpeg, TestJpeg, kTexFormatRGB24)->Name("JPEG1024_LoadImage")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePVRTCLevels)->Name("PVRTC512_decoder")->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressPVRTCFallback)->Name("PVRTC512_fallback")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadStoredCubemapArray)->Name("CubemapArray64x2_StoredLoad")->Unit(benchmark::kMicrosecond);

// True only when MakeNullDevice created the device, so that DestroyNullDevice leaves an existing
// one alone.
bool s_OwnsDevice = false;

void MakeNullDevice()
{
    // The inputs are generated before the early return below, so they are ready even when a device
    // already exists.
    TestImage();
    TestJpeg();
    TestPVRTCChain();
    if (IsGfxDevice())
        return;
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false));
    s_OwnsDevice = true;
}

void DestroyNullDevice()
{
    if (s_OwnsDevice)
        DestroyGfxDevice();
}

// The LoadImage time may be at most 1.2 times the libpng time: with libpng at 10 ms, up to 12 ms
// passes. The JPEG, PVRTC and cube array results have no limit here.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("LoadImage of a 1024x1024 RGBA PNG vs libpng decoding it", "PNG1024_libpng", "PNG1024_LoadImage", 1.2);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = MakeNullDevice;
    program.beforeStop = DestroyNullDevice;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
