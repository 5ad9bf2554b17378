/*
 * Gives shader stages written as C++ callables what they need on the CPU: texel reads, filtered
 * sampling, buffer pointers, and a process-wide table that finds stages by name. Each sampling
 * entry point zeroes its output, resolves the texture and sampler, builds a view of one level and
 * slice, and passes it to SampleImage, which gets each texel through MTLSoftwareTexels::Read.
 * Missing bindings yield zeros, null or a default instead of an error. The registry is the only
 * mutable state shared here, and one mutex guards it; a stage must be registered before a lookup
 * can find it.
 */
#include "Platform/Metal/MTLSoftwareStages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLPixelCodec.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
// One lock covers all three maps. Entries are shared pointers to const, so a caller can keep
// running a stage after its name has been replaced or removed.
struct StageRegistry
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const MTLSoftwareVertexFunction>> vertex;
    std::map<std::string, std::shared_ptr<const MTLSoftwareFragmentStage>> fragment;
    std::map<std::string, std::shared_ptr<const MTLSoftwareKernel>> kernel;
};

// The function-local static is built on first use, so static initialisers in other source files
// can register stages whatever their order.
StageRegistry& Registry()
{
    static StageRegistry s_Registry;
    return s_Registry;
}

// Texel coordinate of one axis under an address mode; -1 for a border texel.
int64_t AddressTexel(int64_t texel, int64_t size, uint32_t mode)
{
    switch (mode)
    {
        case MTLSamplerAddressModeRepeat:
            // The second modulo is needed because % keeps the sign of a negative texel: with size
            // 4, texel -1 gives -1, then 3, while texel 5 gives 1, then 5, then 1.
            return ((texel % size) + size) % size;
        case MTLSamplerAddressModeMirrorRepeat:
        {
            const int64_t period = ((texel % (2 * size)) + 2 * size) % (2 * size);
            // The pattern repeats every two sizes, with the second half reversed. With size 4,
            // texel 5 maps to 8 - 1 - 5 = 2, and texel -1 has period 7 and maps to 0.
            return period < size ? period : 2 * size - 1 - period;
        }
        case MTLSamplerAddressModeMirrorClampToEdge:
            // Mirrors once about zero, then clamps: texel -1 becomes 0 and -2 becomes 1.
            return std::clamp(texel < 0 ? -texel - 1 : texel, int64_t(0), size - 1);
        default:
            return std::clamp(texel, int64_t(0), size - 1);
    }
}

MTLSoftwareTexels TexelsOf(const MTLTexture& texture, uint64_t level, uint64_t slice)
{
    MTLSoftwareTexels texels;
    texels.bytes = texture.ImageBytes(level, slice, 0);
    texels.width = int64_t(texture.LevelWidth(level));
    texels.height = int64_t(texture.LevelHeight(level));
    // The stride spans all samples of a pixel, so stepping by it in Read lands on the pixel's
    // first sample.
    texels.texelBytes = uint64_t(MTLPixelFormatBytesPerPixel(texture.PixelFormat())) * texture.SampleCount();
    texels.pixelFormat = texture.PixelFormat();
    return texels;
}
}

// Addressing comes before the offset is computed, so coordinates outside the image, such as the -1
// a linear footprint can produce, are folded back into it. Rows are taken as tightly packed, width
// texels each. Returns false for an empty view or when the decoder fails.
bool MTLSoftwareTexels::Read(int64_t x, int64_t y, const MTLSamplerDescriptor& sampler, double rgba[4]) const
{
    if (bytes == nullptr || texelBytes == 0)
        return false;
    x = AddressTexel(x, width, sampler.sAddressMode);
    y = AddressTexel(y, height, sampler.tAddressMode);
    return MTLDecodePixel(pixelFormat, bytes + (uint64_t(y) * uint64_t(width) + uint64_t(x)) * texelBytes, rgba);
}

// The pointer already includes the binding offset but carries no bound; BufferLength gives the
// number of bytes that remain from it.
const uint8_t* MTLSoftwareStageResources::Buffer(uint32_t index) const
{
    if (index >= kMTLSoftwareMaxBuffers || buffers[index] == nullptr)
        return nullptr;
    return buffers[index]->Contents() + bufferOffsets[index];
}

uint8_t* MTLSoftwareStageResources::WritableBuffer(uint32_t index) const
{
    // Casts away only the const that Buffer adds to its return type, so both share the same index
    // and null handling.
    return const_cast<uint8_t*>(Buffer(index));
}

uint64_t MTLSoftwareStageResources::BufferLength(uint32_t index) const
{
    // Testing the offset first keeps the subtraction from wrapping to a huge count. A 256 byte
    // buffer bound at offset 64 reports 192.
    if (index >= kMTLSoftwareMaxBuffers || buffers[index] == nullptr || bufferOffsets[index] > buffers[index]->Length())
        return 0;
    return buffers[index]->Length() - bufferOffsets[index];
}

namespace
{
// Writes rgba only once every read has succeeded, so on failure the caller's zeros stay in place.
// Only magFilter selects the filter.
void SampleImage(const MTLSoftwareTexels& texels, const MTLSamplerDescriptor& sampler, float u, float v, float rgba[4])
{
    const double x = double(u) * double(texels.width), y = double(v) * double(texels.height);
    double sum[4] = {};
    if (sampler.magFilter == MTLSamplerMinMagFilterLinear)
    {
        // Texel centres lie at half coordinates, hence the shift. With width 4 and u = 0.5, x is 2
        // and fx is 1.5, so texels 1 and 2 each get half the weight.
        const double fx = x - 0.5, fy = y - 0.5;
        const int64_t x0 = int64_t(std::floor(fx)), y0 = int64_t(std::floor(fy));
        const double ax = fx - double(x0), ay = fy - double(y0);
        const double weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
        for (int corner = 0; corner < 4; ++corner)
        {
            double texel[4];
            // Bit 0 of corner steps in x and bit 1 in y, matching the order of the weights.
            if (!texels.Read(x0 + (corner & 1), y0 + (corner >> 1), sampler, texel))
                return;
            for (int c = 0; c < 4; ++c)
                sum[c] += weights[corner] * texel[c];
        }
    }
    else if (!texels.Read(int64_t(std::floor(x)), int64_t(std::floor(y)), sampler, sum))
    {
        return;
    }
    for (int c = 0; c < 4; ++c)
        rgba[c] = float(sum[c]);
}

// The texture bound at the index; null when none is.
const MTLTexture* TextureAt(const MTLSoftwareStageResources& resources, uint32_t textureIndex)
{
    return textureIndex < kMTLSoftwareMaxTextures ? resources.textures[textureIndex].get() : nullptr;
}

const MTLSamplerDescriptor& SamplerAt(const MTLSoftwareStageResources& resources, uint32_t samplerIndex)
{
    // Stands in for an unbound or out of range sampler; being static, it outlives the returned
    // reference.
    static const MTLSamplerDescriptor s_Nearest;
    const MTLSamplerState* sampler = samplerIndex < kMTLSoftwareMaxSamplers ? resources.samplers[samplerIndex].get() : nullptr;
    return sampler != nullptr ? sampler->Descriptor() : s_Nearest;
}

// The face a direction leaves through (+x, -x, +y, -y, +z, -z) and its coordinates on it, 0 to 1
// from the face's top left.
uint32_t CubeFace(const float direction[3], float& u, float& v)
{
    const float x = direction[0], y = direction[1], z = direction[2];
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float major, s, t;
    uint32_t face;
    // Ties go to x, then y. Direction (2, 1, -1) picks face 0 with s = 1 and t = -1; the scale is
    // 0.25, giving u = 0.75 and v = 0.25.
    if (ax >= ay && ax >= az)
    {
        face = x >= 0.0f ? 0 : 1;
        major = ax;
        s = x >= 0.0f ? -z : z;
        t = -y;
    }
    else if (ay >= az)
    {
        face = y >= 0.0f ? 2 : 3;
        major = ay;
        s = x;
        t = y >= 0.0f ? z : -z;
    }
    else
    {
        face = z >= 0.0f ? 4 : 5;
        major = az;
        s = z >= 0.0f ? x : -x;
        t = -y;
    }
    // A zero direction would divide by zero; a zero scale sends it to the centre of face 0
    // instead.
    const float scale = major > 0.0f ? 0.5f / major : 0.0f;
    u = 0.5f + s * scale;
    v = 0.5f + t * scale;
    return face;
}
}

void MTLSoftwareStageResources::Sample(uint32_t textureIndex, const MTLSamplerDescriptor& sampler, float u, float v, float rgba[4]) const
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    const MTLTexture* texture = TextureAt(*this, textureIndex);
    if (texture != nullptr)
        SampleImage(TexelsOf(*texture, 0, 0), sampler, u, v, rgba);
}

// A level or slice the texture lacks leaves the result at zero rather than being clamped to the
// nearest one.
void MTLSoftwareStageResources::SampleLevel(uint32_t textureIndex, uint32_t samplerIndex, float u, float v, uint32_t slice, uint32_t level,
    float rgba[4]) const
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    const MTLTexture* texture = TextureAt(*this, textureIndex);
    if (texture == nullptr || level >= texture->MipmapLevelCount() || slice >= texture->SliceCount())
        return;
    SampleImage(TexelsOf(*texture, level, slice), SamplerAt(*this, samplerIndex), u, v, rgba);
}

void MTLSoftwareStageResources::SampleCube(uint32_t textureIndex, uint32_t samplerIndex, const float direction[3], float level, float rgba[4]) const
{
    float u = 0.0f, v = 0.0f;
    const uint32_t face = CubeFace(direction, u, v);
    // The face number serves as the slice, so slices must follow CubeFace's order. The level is
    // truncated, not blended: 2.7 samples level 2, and negative values use level 0.
    SampleLevel(textureIndex, samplerIndex, u, v, face, level > 0.0f ? uint32_t(level) : 0u, rgba);
}

MTLSoftwareTexels MTLSoftwareStageResources::Texels(uint32_t textureIndex) const
{
    const MTLTexture* texture = TextureAt(*this, textureIndex);
    return texture != nullptr ? TexelsOf(*texture, 0, 0) : MTLSoftwareTexels();
}

void MTLSoftwareStageResources::TextureSize(uint32_t textureIndex, float size[2]) const
{
    const MTLTexture* texture = TextureAt(*this, textureIndex);
    // An unbound texture reports 1 by 1, so dividing by the size stays finite.
    size[0] = texture != nullptr ? float(texture->Width()) : 1.0f;
    size[1] = texture != nullptr ? float(texture->Height()) : 1.0f;
}

bool MTLSoftwareStageResources::Defined(const char* name) const
{
    if (defines == nullptr)
        return false;
    for (const std::string& defined : *defines)
    {
        if (defined == name)
            return true;
    }
    return false;
}

void MTLSoftwareStageResources::Sample(uint32_t textureIndex, uint32_t samplerIndex, float u, float v, float rgba[4]) const
{
    Sample(textureIndex, SamplerAt(*this, samplerIndex), u, v, rgba);
}

namespace MTLSoftwareStages
{
void RegisterVertex(const std::string& name, uint32_t varyingCount, MTLSoftwareVertexStage stage, uint32_t flatVaryings)
{
    auto function = std::make_shared<MTLSoftwareVertexFunction>();
    function->stage = std::move(stage);
    // The cap keeps a stage from declaring more varyings than the fixed maximum, whatever count is
    // passed in.
    function->varyingCount = std::min<uint32_t>(varyingCount, kMTLSoftwareMaxVaryings);
    function->flatVaryings = flatVaryings;
    std::lock_guard<std::mutex> hold(Registry().lock);
    // Registering a name again replaces the earlier entry. The object is filled in before the lock
    // is taken and becomes const as it is stored.
    Registry().vertex[name] = std::move(function);
}

void RegisterFragment(const std::string& name, MTLSoftwareFragmentStage stage)
{
    auto function = std::make_shared<const MTLSoftwareFragmentStage>(std::move(stage));
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().fragment[name] = std::move(function);
}

void RegisterKernel(const std::string& name, MTLSoftwareKernel kernel)
{
    auto function = std::make_shared<const MTLSoftwareKernel>(std::move(kernel));
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().kernel[name] = std::move(function);
}

// Removes the name from all three kinds at once; a kind without it is unaffected. Erasing can
// destroy a callable while the lock is held, so destructors of what it captured must not call back
// into the registry.
void Unregister(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().vertex.erase(name);
    Registry().fragment.erase(name);
    Registry().kernel.erase(name);
}

std::shared_ptr<const MTLSoftwareVertexFunction> FindVertex(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().vertex.find(name);
    // The shared pointer is copied while the lock is still held, so a concurrent Unregister cannot
    // free the function first. Null means the name is not registered.
    return found != Registry().vertex.end() ? found->second : nullptr;
}

std::shared_ptr<const MTLSoftwareFragmentStage> FindFragment(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().fragment.find(name);
    return found != Registry().fragment.end() ? found->second : nullptr;
}

std::shared_ptr<const MTLSoftwareKernel> FindKernel(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().kernel.find(name);
    return found != Registry().kernel.end() ? found->second : nullptr;
}
}
