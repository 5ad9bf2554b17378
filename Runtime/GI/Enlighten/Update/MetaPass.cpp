/*
 * Draws renderers with their materials' meta pass into a temporary target, reads the pixels back
 * and turns them into albedo or emission input for GI. RenderAlbedo and RenderEmission share one
 * path: RenderMetaPass sets up the device, DrawMetaPassRenderers walks the entries, DrawItem draws
 * one submesh, and PostProcess dilates and then downsamples the image into the caller's buffer.
 * The property indices in s_MetaPass must be interned before any drawing, so both entry points
 * call InitMetaPassStatics first. The device and the shader globals are shared with other
 * rendering, which is why state is saved and the control vectors are zeroed afterwards.
 */
#include "Runtime/GI/Enlighten/Update/MetaPass.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Update/GILightInputs.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/DefaultMaterials.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
constexpr uint32_t kHiddenHideFlags = 61;
constexpr int32_t kMetaTarget8Bit = 0;
constexpr int32_t kMetaTargetHalf = 2;
constexpr int32_t kReadWriteLinear = 1;
constexpr float kMaxOutputValue = 0.97f;

enum MetaPassMode
{
    kMetaAlbedo,
    kMetaEmission,
};

// Shared by every meta pass render. An index of -1 means the name has not been interned yet, and a
// standardMaterial of 0 means no material has been made.
struct MetaPassStatics
{
    int32_t oneOverOutputBoost = -1;
    int32_t maxOutputValue = -1;
    int32_t useLinearSpace = -1;
    int32_t standardMaterial = 0;  // instance id; remade once it lost its shader
};
MetaPassStatics s_MetaPass;

void InitMetaPassStatics()
{
    // The three indices are filled together, so testing the first one is enough. A name added
    // later must be interned below this test as well.
    if (s_MetaPass.oneOverOutputBoost >= 0)
        return;
    s_MetaPass.oneOverOutputBoost = InternGIPropertyName("vorel_OneOverOutputBoost");
    s_MetaPass.maxOutputValue = InternGIPropertyName("vorel_MaxOutputValue");
    s_MetaPass.useLinearSpace = InternGIPropertyName("vorel_UseLinearSpace");
}


// A material with the meta pass it draws and the subshader that pass is in.
struct MetaChoice
{
    Material* material = nullptr;
    int32_t pass = -1;
    int32_t subShader = -1;
};

// A pass index has meaning only within its subshader, so this goes with the result of
// GetMetaPassIndex, which searches the active subshader. Gives -1 without a shader or runtime
// shader.
int32_t ActiveSubShaderIndex(Material& material)
{
    Shader* shader = material.GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    return runtime != nullptr ? runtime->m_ActiveSubShader : -1;
}

// A null material, or one without a meta pass, comes back with pass -1; callers test both material
// and pass before they use the choice.
MetaChoice ChooseFor(Material* material)
{
    MetaChoice choice;
    choice.material = material;
    if (material != nullptr)
    {
        choice.pass = GetMetaPassIndex(*material);
        choice.subShader = ActiveSubShaderIndex(*material);
    }
    return choice;
}

// Prefers the built-in default material and turns to a hidden Standard material only when the
// first is null or has no meta pass. The second choice may lack a pass too, so DrawItem checks the
// fallback again.
MetaChoice DefaultMetaChoice()
{
    MetaChoice pipeline = ChooseFor(GetBuiltinDefaultMaterial(kDefaultMaterial));
    if (pipeline.material != nullptr && pipeline.pass >= 0)
        return pipeline;
    return ChooseFor(GetHiddenGIMaterial(s_MetaPass.standardMaterial, "Standard"));
}

float AlbedoBoost()
{
    LightmapSettings* settings = GetLightmapSettings();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    // The caller divides by this value, so a boost of zero counts as 1. A boost of 4 reaches the
    // shader as 0.25, and missing settings leave the output unscaled.
    return boost != 0.0f ? boost : 1.0f;
}

void SetGlobalMetaProperties(ShaderPassContext& context, MetaPassMode mode, int32_t vertexControl, int32_t fragmentControl)
{
    ShaderPropertySheet& globals = context.properties;
    globals.SetVector(vertexControl, Vector4f(0.0f, 1.0f, 0.0f, 0.0f), 0);
    // The mode selects the output here: albedo sets x and emission sets y. The other globals do
    // not depend on the mode.
    globals.SetVector(fragmentControl, mode == kMetaAlbedo ? Vector4f(1.0f, 0.0f, 0.0f, 0.0f) : Vector4f(0.0f, 1.0f, 0.0f, 0.0f), 0);
    globals.SetFloat(s_MetaPass.oneOverOutputBoost, 1.0f / AlbedoBoost(), 0);
    globals.SetFloat(s_MetaPass.maxOutputValue, kMaxOutputValue, 0);
    globals.SetFloat(s_MetaPass.useLinearSpace, GetActiveColorSpace() == 1 ? 1.0f : 0.0f, 0);
}

// The renderer's own vertex-stream mesh drawn beside its mesh; a statically batched renderer's
// combined mesh carries no such stream.
void DrawRendererSubMesh(GfxDevice& device, uint32_t channels, const MeshRenderer& renderer, int32_t subMesh)
{
    // The cached mesh is dereferenced untested; DrawMetaPassRenderers has already skipped
    // renderers without one.
    const Mesh& mesh = *renderer.GetCachedMesh();
    const Mesh* stream = renderer.m_StaticBatchSubMeshCount == 0 ? renderer.GetCachedStreamMesh() : nullptr;
    MeshBuffers buffers;
    // channels is the mask SetPass returned, so the buffers carry what the chosen pass reads. When
    // they cannot be filled, or have no index buffer, the submesh is left out without a message.
    if (!FillMeshBuffers(buffers, device, mesh.GetSharedData(), mesh.GetRenderingData(), stream != nullptr ? &stream->GetSharedData() : nullptr,
            stream != nullptr ? &stream->GetRenderingData() : nullptr, channels, nullptr, false)
        || buffers.indexBuffer == nullptr)
        return;
    DrawUtil::DrawMeshSubset(buffers, mesh, subMesh);
}

const char* ObjectNameOf(int32_t instanceID)
{
    const Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr ? object->GetName() : "N/A";
}
}

// Makes one item per material slot. An unresolved material is kept as null rather than dropped,
// because DrawItem then draws that submesh with the fallback.
void BuildMetaPassDrawList(const MeshRenderer& renderer, dynamic_array<MetaDrawItem>& items)
{
    items.clear();
    const int32_t first = renderer.m_StaticBatchFirstSubMesh;
    const int32_t batched = renderer.m_StaticBatchSubMeshCount;
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        // In a static batch, surplus materials all go to the batch's last submesh: with first 3
        // and batched 2, slots 0, 1 and 2 draw submeshes 3, 4 and 4. Without a batch the slot is
        // simply added to first.
        const int32_t subMesh = batched != 0 && slot >= batched ? first + batched - 1 : first + slot;
        Material* material = dynamic_cast<Material*>(Object::IDToPointer(renderer.GetMaterialID(slot)));
        // Capacity is doubled by hand, starting at 1 for an empty array, so that adding many slots
        // does not reallocate each time.
        if (items.size() == items.capacity())
            items.reserve(items.capacity() * 2 > 0 ? items.capacity() * 2 : 1);
        items.push_back({ material, subMesh });
    }
}

namespace
{
void DrawItem(GfxDevice& device, ShaderPassContext& context, MetaPassMode mode, const MetaDrawItem& item, const MetaChoice& fallback,
              MeshRenderer& renderer, int32_t instanceID, const Vector4f& lightmapST)
{
    // The item's own material wins whenever it has a meta pass; otherwise the shared fallback
    // replaces it whole, so its flags, pass and subshader are the ones used below.
    MetaChoice choice = ChooseFor(item.material);
    if (choice.material == nullptr || choice.pass < 0)
        choice = fallback;
    if (choice.material == nullptr || choice.pass < 0)
    {
        PrintToConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' will not be affecting GI.\n",
                       item.material != nullptr ? item.material->GetName() : "N/A", ObjectNameOf(instanceID));
        return;
    }
    // Emission is drawn only when bit 0 of the flags is set and bit 2 is clear: flags 1 and 3
    // pass, while 0, 4 and 5 are skipped. Skipped surfaces leave the cleared black in the target.
    if (mode == kMetaEmission && (choice.material->GetLightmapFlags() & 5u) != 1u)
        return;
    const int32_t channels = choice.material->SetPass(choice.pass, context, choice.subShader);
    // SetPass reports failure as -1; any other value is the vertex channel mask handed to
    // DrawRendererSubMesh, so the test must come before the cast to unsigned.
    if (channels == -1)
    {
        LogFormatted(kLogModeError, instanceID, __LINE__,
                     "GI: Setting up material '%s' failed. Does your shader have compilation errors? Object '%s' will not be affecting GI.",
                     choice.material->GetName(), ObjectNameOf(instanceID));
        return;
    }
    BindGILightmapSTs(device, lightmapST);
    if (renderer.m_CustomProperties != nullptr)
        device.SetShaderPropertiesShared(renderer.m_CustomProperties);
    device.SetWorldMatrix(renderer.GetWorldMatrix());
    DrawRendererSubMesh(device, uint32_t(channels), renderer, item.subMesh);
}

// Runs one full round over the entries and is called twice per image. The fallback is chosen once
// per round, and an entry whose renderer, mesh or materials are missing is skipped without ending
// the round.
void DrawMetaPassRenderers(GfxDevice& device, ShaderPassContext& context, MetaPassMode mode, const MetaPassRendererEntry* entries, int32_t count)
{
    const MetaChoice fallback = DefaultMetaChoice();
    const int32_t vertexControl = InternGIPropertyName("vorel_MetaVertexControl");
    const int32_t fragmentControl = InternGIPropertyName("vorel_MetaFragmentControl");
    SetGlobalMetaProperties(context, mode, vertexControl, fragmentControl);
    dynamic_array<MetaDrawItem> items { kMemTempAlloc };
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int32_t i = 0; i < count; ++i)
    {
        device.SetWorldMatrix(identity);
        MeshRenderer* renderer = FindMeshRendererById(entries[i].renderer);
        if (renderer == nullptr)
            continue;
        BuildMetaPassDrawList(*renderer, items);
        if (renderer->GetCachedMesh() == nullptr || items.empty())
            continue;
        SetGILightmapSTs(device, entries[i].lightmapST);
        for (const MetaDrawItem& item : items)
            DrawItem(device, context, mode, item, fallback, *renderer, entries[i].renderer, entries[i].lightmapST);
    }
    // Both control vectors live in the shared context, so they are zeroed once the round is over;
    // otherwise later passes that read them would still see the meta pass values. This is also why
    // each round sets them anew.
    context.properties.SetVector(vertexControl, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    context.properties.SetVector(fragmentControl, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
}

// The device state RenderMetaPass changes, put back by Restore on every path.
struct SavedMetaState
{
    bool sRGBWrite = false;
    RectInt viewport;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;

    // Must be built before the first state change. The viewport is captured here too, but Restore
    // leaves it alone: RenderMetaPass puts it back itself after it has reset the active target.
    explicit SavedMetaState(GfxDevice& device)
        : sRGBWrite(device.GetSRGBWrite()), viewport(device.GetViewport()), world(device.GetWorldMatrix()), view(device.GetViewMatrix()), projection(device.GetProjectionMatrix())
    {
    }
    void Restore(GfxDevice& device) const
    {
        device.SetSRGBWrite(sRGBWrite);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(world);
    }
};

// Fills image with one rendered mode and returns whether the read succeeded. Nothing on the device
// has been touched when the target cannot be had, so that early return needs no restore.
bool RenderMetaPass(MetaPassMode mode, const MetaPassRendererEntry* entries, int32_t count, Image& image)
{
    const bool albedo = mode == kMetaAlbedo;
    RenderBufferManager& buffers = GetRenderBufferManager();
    // Linear targets read back as they are: the device reads only an image of the target's own
    // format, and the kit takes albedo bytes as linear reflectance.
    RenderTexture* target
        = buffers.GetTempBuffer(image.GetWidth(), image.GetHeight(), 0, albedo ? kMetaTarget8Bit : kMetaTargetHalf, kReadWriteLinear, 0, 1);
    if (target == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is begun only when the caller is not already inside one, and frameBegun makes sure
    // that only a frame begun here is ended here.
    const bool frameBegun = !device.IsInsideFrame();
    if (frameBegun)
        device.BeginFrame();
    const SavedMetaState saved(device);
    device.SetSRGBWrite(albedo);
    RenderTexture::SetActive(target);
    device.SetViewport(RectInt(0, 0, image.GetWidth(), image.GetHeight()));
    // Albedo clears to alpha 0, which the dilation takes as uncovered and fills from neighbours.
    // Emission clears to opaque black, so its background counts as covered and is copied through
    // the dilation as it is.
    device.Clear(kGfxClearAll, albedo ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Matrix4x4f projection;
    // With an identity view, positions from 0 to 1 in x and y span the whole target.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(identity);

    ShaderPassContext fallbackContext;
    // Uses the global context when there is one, so the passes see its properties; the local one
    // only stands in for it during this call.
    ShaderPassContext& context = GetGlobalShaderPassContext() != nullptr ? *GetGlobalShaderPassContext() : fallbackContext;
    DrawMetaPassRenderers(device, context, mode, entries, count);
    // A second, wireframe round covers the texels of triangles too thin to be rasterised.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawMetaPassRenderers(device, context, mode, entries, count);
    device.SetWireframe(wireframe);

    // Has to come before the target is released and the active target is reset, since the pixels
    // are read from the target being drawn to.
    const bool read = device.ReadPixels(image, 0, 0, image.GetWidth(), image.GetHeight(), 0, 0);
    saved.Restore(device);
    buffers.ReleaseTempBuffer(target);
    if (frameBegun)
        device.EndFrame();
    // A read in A, R, G, B order turns into R, G, B, A.
    if (image.GetFormat() == kTexFormatARGB32)
    {
        uint8_t* texel = image.GetImageData();
        for (int32_t i = 0; i < image.GetWidth() * image.GetHeight(); ++i, texel += 4)
        {
            const uint8_t alpha = texel[0];
            // Source and destination overlap by two bytes, hence memmove, and alpha is saved first
            // because the move overwrites it. Bytes 10, 20, 30, 40 become 20, 30, 40, 10.
            std::memmove(texel, texel + 1, 3);
            texel[3] = alpha;
        }
    }
    RenderTexture::SetActive(nullptr);
    device.SetViewport(saved.viewport);
    return read;
}

// Chart ids apply only when the map has the image's size.
const uint32_t* ChartIds(const ChartMap* chartMap, int32_t width, int32_t height)
{
    if (chartMap == nullptr || chartMap->values == nullptr || chartMap->width != width || chartMap->height != height)
        return nullptr;
    return chartMap->values;
}

// The 8-bit and half-float texels: what a dilation and a downsample need of them.
struct RGBA8Texel
{
    typedef uint8_t Channel;
    static float Alpha(const uint8_t* texel) { return float(texel[3]) / 255.0f; }
    static float Colour(const uint8_t* texel, int32_t channel) { return float(texel[channel]) / 255.0f; }
    // The cast drops the fraction instead of rounding, so 0.5 becomes 127. Inputs must lie in 0 to
    // 1, which the weighted averages of DilateTexel keep to.
    static void Write(uint8_t* texel, const float colour[3], float alpha)
    {
        for (int32_t channel = 0; channel < 3; ++channel)
            texel[channel] = uint8_t(255.0f * colour[channel]);
        texel[3] = uint8_t(255.0f * alpha);
    }
    static void Average(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d)
    {
        // Widening to 32 bits keeps the sum, at most 1020, from wrapping. The shift rounds down:
        // 255, 255, 255 and 0 give 765, then 191.
        for (int32_t channel = 0; channel < 4; ++channel)
            out[channel] = uint8_t((uint32_t(a[channel]) + b[channel] + c[channel] + d[channel]) >> 2);
    }
};

struct RGBAHalfTexel
{
    typedef uint16_t Channel;
    static float Alpha(const uint16_t* texel) { return HalfToFloat(texel[3]); }
    static float Colour(const uint16_t* texel, int32_t channel) { return HalfToFloat(texel[channel]); }
    static void Write(uint16_t* texel, const float colour[3], float alpha)
    {
        for (int32_t channel = 0; channel < 3; ++channel)
            texel[channel] = FloatToHalf(colour[channel]);
        texel[3] = FloatToHalf(alpha);
    }
    static void Average(uint16_t* out, const uint16_t* a, const uint16_t* b, const uint16_t* c, const uint16_t* d)
    {
        for (int32_t channel = 0; channel < 4; ++channel)
            out[channel] = FloatToHalf((HalfToFloat(a[channel]) + HalfToFloat(b[channel]) + HalfToFloat(c[channel]) + HalfToFloat(d[channel])) * 0.25f);
    }
};

// Fills one uncovered texel, meaning alpha 0, from the covered texels among its eight neighbours.
// Colour is weighted by alpha while the new alpha is the plain mean: neighbours with red 1 at
// alpha 1 and red 0 at alpha 0.5 give red 0.667 and alpha 0.75. Covered texels are copied
// unchanged.
template<class Texel>
void DilateTexel(const typename Texel::Channel* source, typename Texel::Channel* destination, int32_t width, int32_t height, int32_t x, int32_t y,
                 const uint32_t* charts)
{
    const size_t centre = size_t(y) * size_t(width) + size_t(x);
    if (Texel::Alpha(source + centre * 4) != 0.0f)
    {
        std::memcpy(destination + centre * 4, source + centre * 4, 4 * sizeof(typename Texel::Channel));
        return;
    }
    float colour[3] = {};
    float alphaSum = 0.0f;
    int32_t counted = 0;
    // The ranges are clamped to the image, so border texels just see fewer neighbours and nothing
    // wraps round to the far side.
    for (int32_t ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
    {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
        {
            const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
            const typename Texel::Channel* texel = source + neighbour * 4;
            const float alpha = Texel::Alpha(texel);
            // Neighbours of another chart are passed over so that colour does not bleed between
            // charts. The centre itself drops out here as well, as its alpha is 0.
            if (alpha == 0.0f || (charts != nullptr && charts[neighbour] != charts[centre]))
                continue;
            for (int32_t channel = 0; channel < 3; ++channel)
                colour[channel] += alpha * Texel::Colour(texel, channel);
            alphaSum += alpha;
            ++counted;
        }
    }
    // Leaves the destination texel as it was and avoids dividing by a sum of nothing. The result
    // therefore depends on what the destination buffer already holds, so it must not start out
    // uninitialised.
    if (counted == 0)
        return;
    for (float& channel : colour)
        channel /= alphaSum;
    Texel::Write(destination + centre * 4, colour, alphaSum / float(counted));
}

// Source and destination must be different buffers: in place, texels filled earlier in the scan
// would feed later ones, and one pass would spread further than one texel.
template<class Texel>
void Dilate(const typename Texel::Channel* source, typename Texel::Channel* destination, int32_t width, int32_t height, const uint32_t* charts)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            DilateTexel<Texel>(source, destination, width, height, x, y, charts);
}

// Halves the image in place with a 2 by 2 box. This works because each output texel lands at or
// before the block it is made from, so unread input is not overwritten. An odd last row or column
// is dropped: 5 by 3 becomes 2 by 1.
template<class Texel>
void Downsample(typename Texel::Channel* pixels, int32_t width, int32_t height)
{
    const int32_t outWidth = width / 2;
    for (int32_t y = 0; y < height / 2; ++y)
    {
        const typename Texel::Channel* top = pixels + size_t(2 * y) * size_t(width) * 4;
        const typename Texel::Channel* bottom = top + size_t(width) * 4;
        for (int32_t x = 0; x < outWidth; ++x)
            Texel::Average(pixels + (size_t(y) * size_t(outWidth) + size_t(x)) * 4, top + x * 8, top + x * 8 + 4, bottom + x * 8, bottom + x * 8 + 4);
    }
}

// Dilates at full size first, then halves downsample times, so that empty texels beside a chart
// are filled before they are averaged in. output needs room for the reduced size only: 64 by 32
// with downsample 2 writes 16 by 8 texels, or 512 channels. An empty image writes nothing.
template<class Texel>
void PostProcess(const typename Texel::Channel* image, int32_t width, int32_t height, int32_t downsample, int32_t dilationPasses,
                 typename Texel::Channel* output, const ChartMap* chartMap)
{
    typedef typename Texel::Channel Channel;
    const size_t channels = size_t(width) * size_t(height) * 4;
    dynamic_array<Channel> first { kMemTempAlloc };
    dynamic_array<Channel> second { kMemTempAlloc };
    first.resize_initialized(channels, Channel(0));
    second.resize_initialized(channels, Channel(0));
    if (channels == 0)
        return;
    std::memcpy(first.data(), image, channels * sizeof(Channel));
    const uint32_t* charts = ChartIds(chartMap, width, height);
    Channel* current = first.data();
    Channel* other = second.data();
    for (int32_t pass = 0; pass < dilationPasses; ++pass)
    {
        Dilate<Texel>(current, other, width, height, charts);
        // After the swap current is again the newest result, whether the number of passes is odd,
        // even or zero.
        std::swap(current, other);
    }
    for (int32_t step = 0; step < downsample; ++step)
    {
        Downsample<Texel>(current, width, height);
        width /= 2;
        height /= 2;
    }
    std::memcpy(output, current, size_t(width) * size_t(height) * 4 * sizeof(Channel));
}

bool HasUsableDevice()
{
    // The order matters: the device is fetched only once it is known to exist. A null renderer
    // counts as having no device.
    return IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull;
}
}

void SetGILightmapSTs(GfxDevice& device, const Vector4f& scaleOffset)
{
    static int32_t lightmapST = -1;
    static int32_t dynamicLightmapST = -1;
    // Looks both indices up together and keeps them across calls. As long as the first stays
    // negative the lookup is repeated, and an index that is still negative is not set.
    if (lightmapST < 0)
    {
        FindBuiltinVector("vorel_LightmapST", &lightmapST);
        FindBuiltinVector("vorel_DynamicLightmapST", &dynamicLightmapST);
    }
    if (lightmapST >= 0)
        device.SetBuiltinVector(lightmapST, scaleOffset);
    if (dynamicLightmapST >= 0)
        device.SetBuiltinVector(dynamicLightmapST, scaleOffset);
}

// Supplies the same scale and offset in two forms, as built-in vectors and as dynamic entries of a
// property sheet. DrawItem calls it for each submesh, after SetPass.
void BindGILightmapSTs(GfxDevice& device, const Vector4f& scaleOffset)
{
    static const int32_t lightmapST = InternGIPropertyName("vorel_LightmapST");
    static const int32_t dynamicLightmapST = InternGIPropertyName("vorel_DynamicLightmapST");
    SetGILightmapSTs(device, scaleOffset);
    DynamicPropertySheet sheet { kMemTempAlloc };
    for (const int32_t name : { lightmapST, dynamicLightmapST })
    {
        sheet.SetVector(name, scaleOffset, 0);
        sheet.AddDynamicEntry(name);
    }
    device.SetShaderPropertiesCopied(sheet);
}

Material* GetHiddenGIMaterial(int32_t& cached, const char* shaderName)
{
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(cached));
    Shader* shader = ScriptMapper::FindShader(shaderName);
    // The cached material is reused only while it still has the shader found now. Otherwise it is
    // destroyed and replaced, so cached must name a material made by this function, and the caller
    // has to keep the variable between calls. If the shader is not found, a replaced material
    // leaves 0 in cached and the result is null.
    if (material != nullptr && material->GetShader() == shader)
        return material;
    if (material != nullptr)
        Object::DestroySingleObject(material);
    material = shader != nullptr ? Material::CreateMaterial(shader, kHiddenHideFlags) : nullptr;
    cached = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

int32_t InternGIPropertyName(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name.index;
}

int32_t GetMetaPassIndex(Material& material)
{
    Shader* shader = material.GetShader();
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    const Tintrix::SubShader& subShader = runtime->GetActiveSubShader();
    // Searches from the last pass back, so with meta passes at 1 and 3 the answer is 3.
    for (int32_t pass = subShader.GetPassCount() - 1; pass >= 0; --pass)
        if (subShader.GetPass(pass)->m_LightMode == kShaderLightModeMeta)
            return pass;
    return -1;
}

void PostProcessRGBA32(const uint8_t* image, int32_t width, int32_t height, int32_t downsample, int32_t dilationPasses, uint8_t* output,
                       const ChartMap* chartMap)
{
    PostProcess<RGBA8Texel>(image, width, height, downsample, dilationPasses, output, chartMap);
}

void PostProcessRGBAHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsample, int32_t dilationPasses, uint16_t* output,
                         const ChartMap* chartMap)
{
    PostProcess<RGBAHalfTexel>(image, width, height, downsample, dilationPasses, output, chartMap);
}

// Returns false without touching output when there is no usable device or the render fails. On
// success output receives four bytes per texel at the downsampled size, so the caller must size it
// by width and height after halving.
bool RenderAlbedo(int32_t width, int32_t height, const MetaPassRendererEntry* entries, int32_t entryCount, void* output, int32_t downsample,
                  int32_t dilationPasses, const ChartMap* chartMap)
{
    if (!HasUsableDevice())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    InitMetaPassStatics();
    Image image(width, height, kTexFormatRGBA32);
    if (!RenderMetaPass(kMetaAlbedo, entries, entryCount, image))
        return false;
    PostProcessRGBA32(image.GetImageData(), width, height, downsample, dilationPasses, static_cast<uint8_t*>(output), chartMap);
    return true;
}

bool RenderEmission(int32_t width, int32_t height, const MetaPassRendererEntry* entries, int32_t entryCount, void* output, int32_t downsample,
                    int32_t dilationPasses, const ChartMap* chartMap)
{
    InitMetaPassStatics();
    Image image(width, height, kTexFormatRGBAHalf);
    if (!RenderMetaPass(kMetaEmission, entries, entryCount, image))
        return false;
    // The image was created in half-float format, so its bytes are viewed as 16-bit channels.
    // output is written the same way and needs eight bytes per downsampled texel, twice what
    // RenderAlbedo writes.
    PostProcessRGBAHalf(reinterpret_cast<const uint16_t*>(image.GetImageData()), width, height, downsample, dilationPasses,
                        static_cast<uint16_t*>(output), chartMap);
    return true;
}
