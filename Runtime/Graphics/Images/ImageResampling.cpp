/*
 * Resamples an image to another size in the same format with cubic filters, for the 8-bit and
 * float formats in kResampleLayouts. ResampleImage picks a filter for each axis. Filters the stb
 * library knows go to ResampleWithLibrary; the lifted Mitchell filter, used to shrink float
 * images, goes to ResampleFloatSeparable, which builds its own weights and runs a horizontal, then
 * a vertical pass. The resampling functions return false when the views or their format do not
 * suit them. With `sRGB` set, colour is filtered in linear light while alpha is taken as linear
 * already.
 */
#include "Runtime/Graphics/Images/ImageResampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Images/Image.h"

// The resize library's working memory comes from the calling thread's temporary allocator.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
// These macros must stand before the include, or the library uses its malloc and free defaults.
// The cast only uses up the context argument.
#define STBIR_MALLOC(size, context) ((void)(context), AllocateWithLabel((size), 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__))
#define STBIR_FREE(pointer, context) ((void)(context), FreeWithLabel((pointer), kMemTempAlloc))
// The library's internal checks do nothing, so its arguments must be right before the call.
#define STBIR_ASSERT(condition) ((void)0)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
// The filters treat colour channels alike, so RGB and BGR order makes no difference. The alpha
// index matters because alpha is left out of the sRGB conversion; -1 is also the library's value
// for no alpha.
struct ResampleLayout
{
    TextureFormat format;
    bool isFloat;
    int32_t channels;
    int32_t alphaChannel;  // -1: none
};

const ResampleLayout kResampleLayouts[] = {
    {kTexFormatAlpha8, false, 1, 0},
    {kTexFormatRGB24, false, 3, -1},
    {kTexFormatBGR24, false, 3, -1},
    {kTexFormatRGBA32, false, 4, 3},
    {kTexFormatBGRA32, false, 4, 3},
    {kTexFormatARGB32, false, 4, 0},
    {kTexFormatRGBFloat, true, 3, -1},
    {kTexFormatARGBFloat, true, 4, 0},
    {kTexFormatRGBAFloat, true, 4, 3},
};

const ResampleLayout* FindResampleLayout(TextureFormat format)
{
    for (const ResampleLayout& layout : kResampleLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

const ResampleLayout* CheckedLayout(const ImageReference& source, const ImageReference& destination)
{
    // Nothing is converted between formats here, so both views need pixels and the same format.
    if (!source.IsValidImage() || !destination.IsValidImage() || source.GetFormat() != destination.GetFormat())
        return nullptr;
    return FindResampleLayout(source.GetFormat());
}

stbir_filter LibraryFilter(ResampleFilter filter)
{
    // kPositiveMitchell would come out as B-spline here; ResampleWithLibrary turns it away first.
    return filter == ResampleFilter::kMitchell ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
}

float MitchellKernel(float t)
{
    // Expects t of 0 or more. Both pieces give 1/18 at t = 1, and the outer one returns to 0 at t
    // = 2 after dipping below zero, so sums can overshoot near hard edges.
    if (t < 1.0f)
        return (16.0f + t * t * (21.0f * t - 36.0f)) / 18.0f;
    if (t < 2.0f)
        return (32.0f + t * (-60.0f + t * (36.0f - 7.0f * t))) / 18.0f;
    return 0.0f;
}

float FilterKernel(ResampleFilter filter, float t)
{
    t = std::fabs(t);
    switch (filter)
    {
    case ResampleFilter::kMitchell:
        return MitchellKernel(t);
    // Adding 2/27 over a support 4 wide raises the area from 1 to 35/27, and the factor 27/35
    // brings it back to 1. No weight is negative, so blending does not overshoot. The lift must
    // end at t = 2, or far pixels would count too.
    case ResampleFilter::kPositiveMitchell:
        // Mitchell lifted by its deepest negative lobe value (-2/27) and rescaled to unit area.
        return t < 2.0f ? (MitchellKernel(t) + 2.0f / 27.0f) * (27.0f / 35.0f) : 0.0f;
    case ResampleFilter::kCubicBSpline:
        break;
    }
    // Distances 0 and 1 give 4/6 and 1/6, so even an axis of unchanged size is smoothed, with
    // weights 1/6, 4/6 and 1/6.
    if (t < 1.0f)
        return (4.0f + t * t * (3.0f * t - 6.0f)) / 6.0f;
    if (t < 2.0f)
        return (8.0f + t * (-12.0f + t * (6.0f - t))) / 6.0f;
    return 0.0f;
}

float SRGBToLinear(float value)
{
    // Negative values take the straight part too, so pow gets no negative base. Values above 1
    // simply follow the curve further.
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToSRGB(float value)
{
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

// A block of the temporary allocator, freed at scope end.
class TempBlock
{
public:
    explicit TempBlock(size_t bytes) : m_Data(AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__)) {}
    ~TempBlock() { FreeWithLabel(m_Data, kMemTempAlloc); }
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    template<class T>
    T* As() const { return static_cast<T*>(m_Data); }

private:
    void* m_Data;
};

// Normalised filter taps of one axis: output pixel o reads `taps` clamped source indices from
// first[o] with weights weights[o * taps ...].
struct AxisTaps
{
    int32_t taps;
    int32_t* first;
    float* weights;
};

int32_t TapCount(int32_t sourceSize, int32_t destinationSize)
{
    // Shrinking widens the filter by the inverse scale: halving gives radius 4 and 8 + 2 = 10
    // taps, while enlarging keeps radius 2 and 6 taps. The two extra taps leave room for rounding
    // the first index down.
    const float scale = float(destinationSize) / float(sourceSize);
    const float radius = 2.0f / std::min(scale, 1.0f);
    return int32_t(std::ceil(radius * 2.0f)) + 2;
}

void BuildAxisTaps(ResampleFilter filter, int32_t sourceSize, int32_t destinationSize, AxisTaps& axis)
{
    const float scale = float(destinationSize) / float(sourceSize);
    const float kernelScale = std::min(scale, 1.0f);
    const float radius = 2.0f / kernelScale;
    for (int32_t o = 0; o < destinationSize; ++o)
    {
        // Centre of output pixel o in source coordinates. From 4 to 2, pixel 0 has centre 1.0 and
        // first index floor(1 - 4 - 0.5) = -4. Such indices are stored unclamped; the passes clamp
        // them when reading, which repeats the edge pixel.
        const float center = (float(o) + 0.5f) / scale;
        const int32_t first = int32_t(std::floor(center - radius - 0.5f));
        float* weights = axis.weights + size_t(o) * axis.taps;
        float total = 0.0f;
        for (int32_t i = 0; i < axis.taps; ++i)
        {
            const float t = (center - (float(first + i) + 0.5f)) * kernelScale;
            weights[i] = std::fabs(t) < 2.0f ? FilterKernel(filter, t) : 0.0f;
            total += weights[i];
        }
        // The weights must sum to 1, or flat areas would change in brightness.
        const float normalise = total != 0.0f ? 1.0f / total : 0.0f;
        for (int32_t i = 0; i < axis.taps; ++i)
            weights[i] *= normalise;
        axis.first[o] = first;
    }
}
}

bool CanResampleFormat(TextureFormat format)
{
    return FindResampleLayout(format) != nullptr;
}

bool ResampleWithLibrary(const ImageReference& source, const ImageReference& destination, ResampleFilter horizontal, ResampleFilter vertical, bool sRGB)
{
    const ResampleLayout* layout = CheckedLayout(source, destination);
    if (layout == nullptr || horizontal == ResampleFilter::kPositiveMitchell || vertical == ResampleFilter::kPositiveMitchell)
        return false;
    // The premultiplied flag keeps the library from weighting colour by alpha, so each channel is
    // filtered by itself. The library returns 0 on failure.
    return stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
               destination.GetImageData(), destination.GetWidth(), destination.GetHeight(), destination.GetRowBytes(),
               layout->isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8, layout->channels, layout->alphaChannel, STBIR_FLAG_ALPHA_PREMULTIPLIED,
               STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, LibraryFilter(horizontal), LibraryFilter(vertical),
               sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

bool ResampleFloatSeparable(const ImageReference& source, const ImageReference& destination, ResampleFilter horizontal, ResampleFilter vertical, bool sRGB)
{
    const ResampleLayout* layout = CheckedLayout(source, destination);
    if (layout == nullptr || !layout->isFloat)
        return false;
    const int32_t channels = layout->channels;
    const int32_t sourceWidth = source.GetWidth();
    const int32_t sourceHeight = source.GetHeight();
    const int32_t width = destination.GetWidth();
    const int32_t height = destination.GetHeight();

    AxisTaps columns = {TapCount(sourceWidth, width), nullptr, nullptr};
    AxisTaps rows = {TapCount(sourceHeight, height), nullptr, nullptr};
    const size_t columnTapFloats = size_t(width) * columns.taps;
    const size_t rowTapFloats = size_t(height) * rows.taps;
    const size_t sourceRowFloats = size_t(sourceWidth) * channels;
    const size_t passFloats = size_t(width) * channels * sourceHeight;
    // One block holds, in order, column weights, row weights, one decoded row, the horizontal
    // result and both index tables. float and int32_t have the same size here, so the parts need
    // no padding between them.
    TempBlock block((columnTapFloats + rowTapFloats + sourceRowFloats + passFloats) * sizeof(float) + size_t(width + height) * sizeof(int32_t));
    if (block.As<float>() == nullptr)
        return false;
    columns.weights = block.As<float>();
    rows.weights = columns.weights + columnTapFloats;
    float* decodedRow = rows.weights + rowTapFloats;
    float* pass = decodedRow + sourceRowFloats;
    columns.first = reinterpret_cast<int32_t*>(pass + passFloats);
    rows.first = columns.first + width;
    BuildAxisTaps(horizontal, sourceWidth, width, columns);
    BuildAxisTaps(vertical, sourceHeight, height, rows);

    // Horizontal pass: every source row, decoded to linear light when asked, into `pass`.
    for (int32_t y = 0; y < sourceHeight; ++y)
    {
        memcpy(decodedRow, source.GetRowPtr(y), sourceRowFloats * sizeof(float));
        if (sRGB)
            for (size_t i = 0; i < sourceRowFloats; ++i)
                if (int32_t(i % channels) != layout->alphaChannel)
                    decodedRow[i] = SRGBToLinear(decodedRow[i]);
        float* out = pass + size_t(y) * width * channels;
        for (int32_t x = 0; x < width; ++x)
        {
            const float* weights = columns.weights + size_t(x) * columns.taps;
            for (int32_t c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int32_t i = 0; i < columns.taps; ++i)
                    sum += weights[i] * decodedRow[size_t(std::clamp(columns.first[x] + i, 0, sourceWidth - 1)) * channels + c];
                out[size_t(x) * channels + c] = sum;
            }
        }
    }
    // Vertical pass into the destination.
    const size_t passRowFloats = size_t(width) * channels;
    // The source has been read in full by now. Encoding to sRGB follows the sum, so both passes
    // blend linear values.
    for (int32_t y = 0; y < height; ++y)
    {
        const float* weights = rows.weights + size_t(y) * rows.taps;
        float* out = reinterpret_cast<float*>(destination.GetRowPtr(y));
        for (size_t i = 0; i < passRowFloats; ++i)
        {
            float sum = 0.0f;
            for (int32_t t = 0; t < rows.taps; ++t)
                sum += weights[t] * pass[size_t(std::clamp(rows.first[y] + t, 0, sourceHeight - 1)) * passRowFloats + i];
            if (sRGB && int32_t(i % channels) != layout->alphaChannel)
                sum = LinearToSRGB(sum);
            memcpy(out + i, &sum, sizeof(float));
        }
    }
    return true;
}

bool ResampleImage(const ImageReference& source, const ImageReference& destination, bool sRGB)
{
    const ResampleLayout* layout = CheckedLayout(source, destination);
    if (layout == nullptr)
        return false;
    // A float image going from 256 x 64 to 128 x 128 takes the lifted Mitchell across and the
    // B-spline down. One lifted axis is enough to send the whole job to ResampleFloatSeparable;
    // float images that shrink on neither axis use the library.
    const ResampleFilter shrink = layout->isFloat ? ResampleFilter::kPositiveMitchell : ResampleFilter::kMitchell;
    const ResampleFilter horizontal = destination.GetWidth() < source.GetWidth() ? shrink : ResampleFilter::kCubicBSpline;
    const ResampleFilter vertical = destination.GetHeight() < source.GetHeight() ? shrink : ResampleFilter::kCubicBSpline;
    if (horizontal == ResampleFilter::kPositiveMitchell || vertical == ResampleFilter::kPositiveMitchell)
        return ResampleFloatSeparable(source, destination, horizontal, vertical, sRGB);
    return ResampleWithLibrary(source, destination, horizontal, vertical, sRGB);
}
