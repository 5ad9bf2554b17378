/*
 * Copies textures to render targets by drawing a quad with a material, and runs chains of image
 * effects over a camera's image. Blit picks a builtin material, BlitWithMaterial fetches its
 * current property data, and BlitPasses saves device state, draws the quad per eye and pass, and
 * restores that state. Effects are kept in two sorted lists; DoRender feeds each effect the
 * previous one's output through pooled temporaries and uses Blit where a plain copy is needed.
 * Callers enter the chains through RenderOpaqueImageEffects and RenderImageEffects.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
// GetBlitMaterial indexes this table directly, so the order has to agree with constants such as
// kBlitCopy and kBlitCopyDepth.
const char* const kBlitShaderNames[kBuiltinBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
};
const uint32_t kBuiltinHideFlags = 61;
// A texture whose device texture is larger than its data.
const int32_t kLightmapFormatPaddedTexture = 6;
const int32_t kDimension3D = 3;
const int32_t kDimension2DArray = 5;
const int32_t kDimensionCubeArray = 6;

// Held by id: the materials outlive no scene, but a test or shut-down may destroy them.
PPtr<Material> s_BlitMaterials[kBuiltinBlitMaterialCount];

// Clears the cached references without destroying the materials; the next GetBlitMaterial call for
// an index then makes a new one.
void ForgetBlitMaterials(void*)
{
    for (PPtr<Material>& material : s_BlitMaterials)
        material = PPtr<Material>();
}

// The first callback is null because there is nothing to set up: the materials are created on
// first use.
StaticInitRegistration s_BlitMaterialsCleanup(nullptr, &ForgetBlitMaterials, 0);

struct BlitNames
{
    BlitNames()
    {
        mainTex.Init("_MainTex");
        const char* cameraTextures[4] = {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST", "_LastCameraDepthTexture_ST",
            "_LastCameraDepthNormalsTexture_ST"};
        for (int32_t index = 0; index < 4; ++index)
        {
            FastPropertyName name;
            name.Init(cameraTextures[index]);
            cameraTextureST[index] = name.index;
        }
    }

    ShaderTexturePropertyName mainTex;
    int32_t cameraTextureST[4];
};

const BlitNames& GetBlitNames()
{
    // Built on the first call rather than during static initialization, so the property names are
    // not registered before something needs them.
    static const BlitNames s_Names;
    return s_Names;
}

bool IsMultisampled(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDescriptor().samples > 1;
}

void SetBlitRenderTarget(RenderTexture* destination, int32_t depthSlice, uint32_t flags, int32_t cubeFace)
{
    RenderTexture* active = RenderTexture::GetActive(0);
    // Without kBlitSetTarget the quad goes to whatever target is already active and the
    // destination is ignored. A multisampled active target is the exception: it is bound anew even
    // when the flag is clear.
    if ((flags & ImageFilters::kBlitSetTarget) == 0 && !IsMultisampled(active))
        return;
    uint32_t bindFlags = 0;
    if ((flags & ImageFilters::kBlitBindFlag1) != 0)
        bindFlags |= 1;
    if (IsMultisampled(active))
        bindFlags |= 2;
    RenderTexture* created = RenderTexture::CreateIfNeeded(destination);
    // No created texture means the back buffer, whose colour and depth surfaces are bound
    // explicitly.
    if (created == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceBase* color = device.GetBackBufferColorSurface();
        RenderTexture::SetActiveMRT(1, &color, device.GetBackBufferDepthSurface(), nullptr, 0, cubeFace, 0, bindFlags);
        return;
    }
    const int32_t dimension = created->GetDimension();
    // A slice is meaningful just for array and 3D targets; for other dimensions the caller's
    // depthSlice is dropped and 0 is used.
    const bool sliced = dimension == kDimension2DArray || dimension == kDimension3D || dimension == kDimensionCubeArray;
    RenderTexture::SetActive(created, 0, cubeFace, sliced ? depthSlice : 0, bindFlags);
}

// Whether the quad reads the source's rows the other way up: a texture rendered with the inverted
// projection says so by its negative texel height; where the texture origin is at the top, every
// render texture holds its top row first, which the quad's bottom-up coordinates would turn over.
bool IsRenderedUpsideDown(const Texture& source)
{
    if (source.GetTexelSize().y < 0.0f)
        return true;
    return GetGraphicsCaps().usesTopTextureOrigin && source.IsDerivedFrom(&RenderTexture::s_TypeRecord);
}

// Writes the unit quad over the source's valid area; false when no vertex memory can be had.
bool WriteBlitQuad(GfxDevice& device, const Texture* source, DynamicVBOChunkHandle& chunk)
{
    Rectf area(0.0f, 0.0f, 1.0f, 1.0f);
    bool flipped = false;
    if (source != nullptr)
    {
        // The quad must sample just the part that holds data. With 100 texels of data in a device
        // texture 128 wide, area.width is 100 / 128 = 0.78125. The size checks keep the divisions
        // away from zero.
        if (source->GetLightmapFormat() == kLightmapFormatPaddedTexture && source->GetGPUWidth() > 0 && source->GetGPUHeight() > 0)
        {
            area.width = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGPUWidth());
            area.height = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGPUHeight());
        }
        flipped = IsRenderedUpsideDown(*source);
    }
    return GraphicsHelper::FillBlitQuad(device, flipped, area, chunk);
}

// The pass-context keyword of a single-pass stereo mode; -1 for none.
int32_t StereoModeKeyword(int32_t mode)
{
    switch (mode)
    {
        case 1: return kShaderKeywordSinglePassStereo;
        case 2: return kShaderKeywordStereoInstancingOn;
        case 3: return kShaderKeywordStereoMultiviewOn;
        default: return -1;
    }
}

void SetStereoModeKeyword(ShaderPassContext& context, int32_t mode, bool enable)
{
    const int32_t keyword = StereoModeKeyword(mode);
    // Mode 0 has no keyword and gives -1, so callers can pass the entering mode without testing it
    // first.
    if (keyword >= 0)
        context.keywords.Set(keyword, enable);
}

// The device's stereo state a side-by-side or instanced blit changes, put back afterwards.
struct BlitStereoState
{
    int32_t blitMode = 0;         // 0 none, 1 side by side, 2 instanced
    int32_t enteringMode = 0;     // the device's single-pass mode at entry
    int32_t enteringEyes = 3;
    Matrix4x4f matrices[2][2];    // per eye: projection, view
};

void BeginBlitStereo(GfxDevice& device, ShaderPassContext& context, const RenderTexture* destination, BlitStereoState& state)
{
    // Recorded before the early return below, because EndBlitStereo compares against the entering
    // mode in the non-stereo case too.
    state.enteringMode = device.GetSinglePassStereoMode();
    state.enteringEyes = device.GetActiveStereoEyes();
    if (destination == nullptr || destination->GetStereoUsage() != 2)
    {
        // A destination without this stereo usage is drawn once, so single-pass stereo is switched
        // off for the blit. blitMode stays 0, which tells the later steps that no eye matrices
        // were saved.
        if (state.enteringMode != 0)
            device.SetSinglePassStereo(0);
        return;
    }
    // The eye matrices are read here because SetBlitMatrices will overwrite them for both eyes.
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        state.matrices[eye][0] = device.GetStereoMatrix(eye, kBuiltinMatrixProjection);
        state.matrices[eye][1] = device.GetStereoMatrix(eye, kBuiltinMatrixView);
    }
    // More than one slice selects the instanced mode; a single-slice target holds both eyes side
    // by side.
    state.blitMode = destination->GetDescriptor().volumeDepth > 1 ? 2 : 1;
    device.SetSinglePassStereo(state.blitMode);
    // Clearing comes before setting: if the entering mode and the blit mode are the same, the
    // reverse order would leave their shared keyword off. EndBlitStereo keeps the same order for
    // the same reason.
    SetStereoModeKeyword(context, state.enteringMode, false);
    SetStereoModeKeyword(context, state.blitMode, true);
}

void EndBlitStereo(GfxDevice& device, ShaderPassContext& context, const BlitStereoState& state)
{
    if (state.blitMode != 0)
    {
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            device.SetStereoMatrix(eye, kBuiltinMatrixProjection, state.matrices[eye][0]);
            device.SetStereoMatrix(eye, kBuiltinMatrixView, state.matrices[eye][1]);
        }
        // SetBlitProperties narrows the active eyes to one at a time in side-by-side mode, so the
        // entering mask has to be put back.
        device.SetStereoActiveEyes(state.enteringEyes);
        SetStereoModeKeyword(context, state.blitMode, false);
        SetStereoModeKeyword(context, state.enteringMode, true);
    }
    // Outside the block above because a non-stereo blit may also have changed the mode. Entering
    // in mode 1 with a plain destination, BeginBlitStereo sets 0 and this line sets 1 again.
    if (device.GetSinglePassStereoMode() != state.enteringMode)
        device.SetSinglePassStereo(state.enteringMode);
}

// Maps the unit square to the whole target, matching the quad's 0..1 coordinates. It relies on
// BeginBlitStereo having chosen blitMode and saved the eye matrices: the plain case replaces the
// device's projection and view, the stereo case replaces both eyes' matrices and the world matrix.
void SetBlitMatrices(GfxDevice& device, const BlitStereoState& stereo)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    if (stereo.blitMode == 0)
    {
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.UpdateViewProjectionMatrix();
        return;
    }
    device.SetWorldMatrix(Matrix4x4f::identity);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        device.SetStereoMatrix(eye, kBuiltinMatrixProjection, projection);
        device.SetStereoMatrix(eye, kBuiltinMatrixView, Matrix4x4f::identity);
    }
}

// The blit sheet's values for one eye: "_MainTex" with its scale and offset, and every
// scale-offset companion of the material's textures and of the camera textures set to the eye's.
void SetBlitProperties(ShaderPropertySheet& sheet, const SharedMaterialData& material, Texture* source, uint32_t flags, int32_t eye,
    const BlitStereoState& stereo, const Vector2f& scale, const Vector2f& offset)
{
    // Without an XR device every eye covers the whole target.
    Vector4f eyeScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    // Side by side, each eye owns half the width. Eye 0 gets scale 0.5 and offset 0, eye 1 gets
    // scale 0.5 and offset 0.5; y stays at 1 and 0. In the other modes the full-range values above
    // are kept.
    if (stereo.blitMode == 1)
    {
        GetGfxDevice().SetStereoActiveEyes(eye == 0 ? 1 : 2);
        eyeScaleOffset.x *= 0.5f;
        eyeScaleOffset.z += 0.5f * static_cast<float>(eye);
    }
    const BlitNames& names = GetBlitNames();
    const ShaderPropertySheet& values = material.properties;
    const int32_t vectorBegin = values.GetKindBegin(kShaderPropertyVector);
    for (int32_t index = values.GetKindBegin(kShaderPropertyTexture); index < values.GetKindEnd(kShaderPropertyTexture); ++index)
    {
        const ShaderTextureRecord record = values.GetTextureRecordAt(index);
        const bool mainTex = values.GetPropertyName(index) == names.mainTex.texture;
        // A negative companion means the texture has no scale-offset vector. "_MainTex" is skipped
        // when the blit sets it itself, since the end of this function gives it the caller's scale
        // and offset.
        if (record.companions[kTextureCompanionScaleOffset] < 0 || (mainTex && (flags & ImageFilters::kBlitSetMainTex) != 0))
            continue;
        // The companion is stored relative to the first vector property, so vectorBegin is added
        // to get the position in the whole property list.
        sheet.SetVector(values.GetPropertyName(vectorBegin + record.companions[kTextureCompanionScaleOffset]), eyeScaleOffset, 0);
    }
    for (int32_t name : names.cameraTextureST)
        sheet.SetVector(name, eyeScaleOffset, 0);
    if ((flags & ImageFilters::kBlitSetMainTex) == 0)
        return;
    Vector2f mainScale = scale;
    Vector2f mainOffset = offset;
    // A stereo source is addressed through the eye's part of it, so the caller's transform is
    // applied first and the eye's on top. For eye 1 side by side, scale 1 and offset 0.2 become
    // 0.5 and 0.2 * 0.5 + 0.5 = 0.6. A source without stereo usage keeps the caller's values for
    // both eyes.
    if (source != nullptr && source->GetStereoUsage() != 0)
    {
        mainScale = Vector2f(scale.x * eyeScaleOffset.x, scale.y * eyeScaleOffset.y);
        mainOffset = Vector2f(offset.x * eyeScaleOffset.x + eyeScaleOffset.z, offset.y * eyeScaleOffset.y + eyeScaleOffset.w);
    }
    sheet.SetTextureWithTexelSize(names.mainTex, source, &mainScale.x, &mainOffset.x);
}
}


Material* GetBlitMaterial(int32_t index)
{
    if (index < 0 || index >= kBuiltinBlitMaterialCount)
        return nullptr;
    // A material destroyed since the last call resolves to null here and is created again.
    if (Material* cached = s_BlitMaterials[index])
        return cached;
    Shader* shader = ScriptMapper::FindShader(kBlitShaderNames[index]);
    // Nothing is cached on this path, so a later call looks the shader up afresh.
    if (shader == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kBuiltinHideFlags);
    s_BlitMaterials[index] = PPtr<Material>(material);
    return material;
}

void ImageFilters::Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, const Vector2f& scale,
    const Vector2f& offset, uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    // A null source draws nothing: the destination becomes the active target and gets a viewport,
    // which is the current camera's pixel rectangle while it is rendering and the whole texture
    // otherwise.
    if (source == nullptr)
    {
        if (destination == nullptr)
            return;
        RenderTexture* created = RenderTexture::CreateIfNeeded(destination);
        if (created == nullptr)
            return;
        RenderTexture::SetActive(created);
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        const RectInt viewport = camera != nullptr && camera->IsRendering() ? camera->GetPixelRectInt()
            : RectInt(0, 0, created->GetDataWidth(), created->GetDataHeight());
        GetGfxDevice().SetViewport(viewport);
        return;
    }
    // A texture cannot be sampled while it is being drawn to, so a copy onto itself is left out.
    if (static_cast<Texture*>(destination) == source)
        return;
    Material* material = GetBlitMaterial(source->IsDepthSampled() ? kBlitCopyDepth : kBlitCopy);
    // Pass -1 draws each pass of the material, and cube face -1 names no particular face.
    if (material != nullptr)
        BlitWithMaterial(context, source, destination, depthSlice, material, -1, flags, -1, scale, offset);
}

void ImageFilters::BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, Material* material,
    int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Graphics.Blit: the material is null, nothing is drawn.");
        return;
    }
    SharedMaterialData* data = material->EnsurePropertiesUpToDate();
    if (data == nullptr)
        return;
    // Callers need not pass the flag for the source to be bound: a material that has "_MainTex"
    // gets it turned on here. Clearing the flag therefore has an effect just for materials without
    // that property.
    if ((flags & kBlitSetMainTex) == 0 && material->HasProperty(GetBlitNames().mainTex.texture))
        flags |= kBlitSetMainTex;
    BlitPasses(context, source, destination, depthSlice, *data, material->GetName(), data->shader, pass, flags, cubeFace, scale, offset);
    // Gives back the reference taken by EnsurePropertiesUpToDate, after the last use of the data.
    data->Release();
}

void ImageFilters::BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
    const SharedMaterialData& material, const char* materialName, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace,
    const Vector2f& scale, const Vector2f& offset)
{
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || !IsGfxDevice())
        return;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(0);
    const int32_t passCount = subShader.GetPassCount();
    // With three passes the accepted values are -1, 0, 1 and 2. The check precedes any change to
    // the device, so returning here leaves nothing to restore.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
            materialName != nullptr ? materialName : "", passCount);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    // Taken before the setup below, which overwrites them. The active render target is not among
    // the saved state: after the blit the destination stays bound.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(false);
    BlitStereoState stereo;
    // The order matters: this call settles the stereo mode and saves the eye matrices that
    // SetBlitMatrices then overwrites.
    BeginBlitStereo(device, context, destination, stereo);
    SetBlitMatrices(device, stereo);
    SetBlitRenderTarget(destination, depthSlice, flags, cubeFace);

    DynamicVBOChunkHandle chunk;
    // When no vertex memory can be had the drawing is skipped, but control still reaches the
    // restoring calls at the end.
    if (WriteBlitQuad(device, source, chunk))
    {
        const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
        const int32_t first = pass == -1 ? 0 : pass;
        // The range is half open: pass 2 gives [2, 3), and -1 gives [0, passCount).
        const int32_t last = pass == -1 ? passCount : pass + 1;
        // Instanced and multiview stereo draw both eyes at once.
        const int32_t mode = device.GetSinglePassStereoMode();
        // Side-by-side stereo therefore draws twice, once for each half of the target; a plain
        // blit draws once.
        const int32_t eyeCount = stereo.blitMode != 0 && mode != 2 && mode != 3 ? 2 : 1;
        for (int32_t eye = 0; eye < eyeCount; ++eye)
        {
            // A fresh sheet per eye keeps one eye's scale and offset from carrying over to the
            // other.
            ShaderPropertySheet sheet(kMemTempAlloc);
            SetBlitProperties(sheet, material, source, flags, eye, stereo, scale, offset);
            for (int32_t index = first; index < last; ++index)
            {
                // A negative result means the pass could not be applied, so it is skipped and the
                // remaining passes still run.
                if (material.ApplyPass(context, shader, *subShader.GetPass(index), nullptr, nullptr, nullptr) < 0)
                    continue;
                device.SetShaderPropertiesCopied(sheet);
                GraphicsHelper::DrawBlitQuad(device, channels, chunk);
            }
        }
    }

    EndBlitStereo(device, context, stereo);
    device.SetWireframe(savedWireframe);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    // Comes after both matrices are back, so that the combined matrix is derived from the restored
    // pair.
    device.UpdateViewProjectionMatrix();
}

// The effect chain

namespace
{
bool SameEffect(const ImageEffect& a, const ImageEffect& b)
{
    // The kind is left out of the comparison, so adding the same user and callback under another
    // kind replaces the earlier entry.
    return a.user == b.user && a.callback == b.callback;
}

int32_t ComponentIndexOf(const ImageEffect& effect)
{
    const GameObject* gameObject = effect.user != nullptr ? effect.user->GetGameObjectPtr() : nullptr;
    // An effect with no user or no game object gets -1 and so sorts ahead of real components of
    // the same kind.
    return gameObject != nullptr ? gameObject->GetComponentIndex(effect.user) : -1;
}

void RemoveEqual(dynamic_array<ImageEffect>& effects, const ImageEffect& effect)
{
    // Compacts in place and keeps the order. kept never passes index, so no unread entry is
    // overwritten: removing A from [A, B, A] moves B to the front and leaves kept = 1.
    size_t kept = 0;
    for (size_t index = 0; index < effects.size(); ++index)
    {
        if (!SameEffect(effects[index], effect))
            effects[kept++] = effects[index];
    }
    effects.resize_uninitialized(kept);
}

// Floating-point colour formats: an image in one is high dynamic range.
bool IsHDRFormat(int32_t format)
{
    switch (format)
    {
        case 2: case 11: case 12: case 13: case 14: case 15: case 22: return true;
        default: return false;
    }
}

const int32_t kRenderTextureDimension2DArray = 5;

bool Is2DArray(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == kRenderTextureDimension2DArray;
}

// A multisampled target's surfaces are flagged before effects read or write it.
void PrepareTarget(RenderTexture* texture)
{
    if (texture == nullptr || texture->GetDescriptor().samples <= 1)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetRenderSurfaceOptionA(texture->GetColorSurface(), true);
    device.SetRenderSurfaceOptionA(texture->GetDepthSurface(), true);
}

void DiscardTarget(RenderTexture* texture)
{
    if (texture != nullptr)
        RenderTexture::DiscardContentsIfCreated(texture, true, false);
}

// The effect's output: discarded, created, and handed to the callback with the current image.
void RunEffect(const ImageEffect& effect, RenderTexture* current, RenderTexture* output)
{
    PrepareTarget(output);
    DiscardTarget(output);
    RenderTexture* created = RenderTexture::CreateIfNeeded(output);
    if (effect.callback != nullptr)
        effect.callback(effect.user, current, created);
}

void ReleaseUnlessSource(RenderTexture* texture, RenderTexture* source)
{
    // Passing a null source releases whatever non-null texture is given; DoRender does so for its
    // final temporary.
    if (texture != nullptr && texture != source)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
}

int32_t ColorFormatForHDR(bool hdr)
{
    return ChooseIntermediateFormat(hdr, false);
}

void NameChainTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    texture->SetName("ImageEffects Temp");
    // IsRenderedUpsideDown looks at the texel height when the temporary later becomes a blit
    // source, so its orientation has to be settled here.
    texture->FlipTexelSizeY(!GetGfxDevice().GetInvertProjectionMatrix());
}

// A temporary like the image (or screen-sized for the back buffer) for the next effect.
RenderTexture* ChainTemporaryLike(const RenderTexture* like, bool hdr, bool afterScale)
{
    if (like == nullptr)
        return ImageFilters::GetTempRenderTexture(false, hdr, 1, false, false, false, false);
    RenderTextureDescriptor descriptor = like->GetDescriptor();
    if (afterScale)
        descriptor.flags &= ~RenderTextureDescriptor::kFlagDynamicScale;
    if (GetActiveColorSpace() == 1)
        descriptor.flags |= RenderTextureDescriptor::kFlagSRGB;
    return ImageFilters::GetTempRenderTextureLike(descriptor, hdr);
}
}

ImageFilters::ImageFilters()
    : m_OpaqueEffects(kMemRenderer), m_Effects(kMemRenderer)
{
}

void ImageFilters::AddImageEffect(const ImageEffect& effect)
{
    // Removing first keeps an effect from appearing twice and lets a repeated add move it to its
    // current place.
    RemoveImageEffect(effect);
    dynamic_array<ImageEffect>& effects = effect.kind == kImageEffectOpaque ? m_OpaqueEffects : m_Effects;
    const int32_t order = ComponentIndexOf(effect);
    size_t place = effects.size();
    for (size_t index = 0; index < effects.size(); ++index)
    {
        const ImageEffect& other = effects[index];
        // The list is ordered by kind, then by component index. With indices 1 and 3 of one kind
        // present, a new 2 lands between them; an equal index goes after the existing entry. The
        // new effect's place is worked out just at this point, so later component reordering does
        // not move it.
        if (other.kind > effect.kind || (other.kind == effect.kind && ComponentIndexOf(other) > order))
        {
            place = index;
            break;
        }
    }
    effects.insert(effects.begin() + place, effect);
}

void ImageFilters::RemoveImageEffect(const ImageEffect& effect)
{
    // Both lists are searched because the effect may have been added under a different kind than
    // the one given.
    RemoveEqual(m_OpaqueEffects, effect);
    RemoveEqual(m_Effects, effect);
}

RenderTexture* ImageFilters::GetTempRenderTexture(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight, bool textureArray,
    bool dynamicScale)
{
    uint32_t request = 0;
    if (textureArray)
        request |= RenderBufferManager::kRequest2DArray;
    if (depth)
        request |= RenderBufferManager::kRequestDepthSurfaceFlag;
    if (dynamicScale)
        request |= RenderBufferManager::kRequestDynamicScale;
    // The negative sizes ask for a screen-relative buffer, -1 for full and -2 for half in each
    // direction. The caller owns the result until it hands it back with ReleaseTempBuffer.
    RenderTexture* texture = GetRenderBufferManager().GetTempBufferOfDimension(halfWidth ? -2 : -1, halfHeight ? -2 : -1, textureArray ? 2 : 1,
        depth ? 32 : 0, ColorFormatForHDR(hdr), 0, request, antiAliasing);
    NameChainTemporary(texture);
    return texture;
}

RenderTexture* ImageFilters::GetTempRenderTextureLike(const RenderTextureDescriptor& like, bool hdr)
{
    // Size, shape, stereo usage and flags follow the model, but samples, depth and colour format
    // do not: a model with 4 samples and a depth buffer yields a single-sampled, colour-only
    // temporary.
    RenderTextureDescriptor descriptor;
    descriptor.width = like.width;
    descriptor.height = like.height;
    descriptor.volumeDepth = like.volumeDepth;
    descriptor.dimension = like.dimension;
    descriptor.shadowCompareMode = like.shadowCompareMode;
    descriptor.stereoUsage = like.stereoUsage;
    descriptor.flags = like.flags;
    descriptor.memoryless = like.memoryless;
    descriptor.samples = 1;
    descriptor.depthFormat = 0;
    descriptor.colorFormat = ColorFormatForHDR(hdr);
    RenderTexture* texture = GetRenderBufferManager().CreateOrReuseTempBuffer(descriptor);
    NameChainTemporary(texture);
    return texture;
}

void ImageFilters::DoRender(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const dynamic_array<ImageEffect>& effects)
{
    if (!IsGfxDevice() || GetGraphicsCaps().nonPowerOfTwoLevel[1] == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t copySlice = Is2DArray(destination) ? -1 : 0;
    // With no effects the image still has to reach the destination, so it is copied unless both
    // are the same texture.
    if (effects.empty())
    {
        if (source == destination)
            return;
        PrepareTarget(destination);
        // The viewport may be narrowed to the camera's rectangle for the copy, so it is saved and
        // put back.
        const RectInt savedViewport = device.GetViewport();
        uint32_t flags = kBlitSetTarget;
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        if (camera != nullptr && camera->IsRendering() && camera->GetTargetTexture() != nullptr)
        {
            device.SetViewport(camera->GetPixelRectInt());
            flags |= kBlitBindFlag1;
        }
        Blit(context, source, destination, copySlice, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), flags);
        device.SetViewport(savedViewport);
        return;
    }

    bool hdr = source != nullptr && IsHDRFormat(source->GetDescriptor().colorFormat);
    RenderTexture* current = source;
    const bool afterScaleFirst = effects[0].kind == kImageEffectAfterScale;
    // The chain starts from a copy made without dynamic scaling, which becomes the first effect's
    // input. A single effect running in place skips this copy.
    if (afterScaleFirst && (source != destination || effects.size() >= 2))
    {
        RenderTexture* copy = GetTempRenderTexture(false, hdr, 1, false, false, Is2DArray(source), false);
        DiscardTarget(copy);
        Blit(context, source, copy, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), kBlitSetTarget);
        current = copy;
    }

    // Runs all effects but the last. With three effects the image goes from source to T1, then to
    // T2, and the last effect below reads T2 and writes the output.
    for (size_t index = 0; index + 1 < effects.size(); ++index)
    {
        // Once an effect has turned the image into low dynamic range, hdr stays false, so its own
        // output and later temporaries use the low-range format.
        if (effects[index].transformsToLDR != 0)
            hdr = false;
        // The temporary is the next effect's input, so it is the next effect's kind that decides
        // whether dynamic scaling is dropped.
        const bool nextAfterScale = effects[index + 1].kind == kImageEffectAfterScale;
        RenderTexture* next = ChainTemporaryLike(current, hdr, nextAfterScale);
        RunEffect(effects[index], current, next);
        // Released after the effect has read it. The source belongs to the caller and is left
        // alone.
        ReleaseUnlessSource(current, source);
        current = next;
    }

    const ImageEffect& lastEffect = effects.back();
    if (lastEffect.transformsToLDR != 0)
        hdr = false;
    // An in-place chain ends in a temporary that is copied back, so that no effect writes the
    // image it may still sample.
    const bool inPlace = source == destination;
    RenderTexture* output = inPlace ? ChainTemporaryLike(destination, hdr, lastEffect.kind == kImageEffectAfterScale) : destination;
    RunEffect(lastEffect, current, output);
    ReleaseUnlessSource(current, source);
    if (inPlace)
    {
        PrepareTarget(output);
        // The effect's output is copied onto the image it started from, and the temporary goes
        // back to the pool after that.
        Blit(context, output, destination, copySlice, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), kBlitSetTarget);
        ReleaseUnlessSource(output, nullptr);
    }
}

RenderTexture* ImageFilters::RenderOpaqueImageEffects(Camera& camera, ShaderPassContext& context)
{
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Source and destination are the same texture, so DoRender takes its in-place route and the
    // result ends up in the target again.
    if (!m_OpaqueEffects.empty())
        DoRender(context, target, target, m_OpaqueEffects);
    return camera.GetCurrentTargetTexture();
}

RenderTexture* ImageFilters::RenderImageEffects(Camera& camera, ShaderPassContext& context)
{
    RenderTexture* current = camera.GetCurrentTargetTexture();
    CameraStackState* stack = GetRenderManager().GetCurrentStackState();
    // Within a camera stack the stack decides where the result goes; otherwise it is the camera's
    // own target. DoRender is called even for an empty list, because the image must still be
    // copied when the two textures differ.
    RenderTexture* destination = stack != nullptr ? stack->GetEffectsTarget(false) : camera.GetTargetTexture();
    DoRender(context, current, destination, m_Effects);
    return destination;
}
