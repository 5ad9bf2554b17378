// The camera's render of the six views around it into a cubemap.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Depth for the temporary that the faces are drawn into. The reduced copy further down asks for 0,
// as it merely receives a blit.
const int32_t kDepthBitsFourByte = 24;

// Applies to cubemaps, whose faces are filled with ReadPixels. A cube render texture is filled by
// a blit and is not held to this list.
bool IsUsableCubemapFormat(TextureFormat format)
{
    return format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatRGB24 || format == kTexFormatRGBAFloat || format == kTexFormatRGBAHalf;
}

// The result may refer to the caller's own object, so the fallback has to live as long as the
// returned reference is used.
ShaderPassContext& CubemapPassContext(ShaderPassContext& fallback)
{
    ShaderPassContext* global = GetGlobalShaderPassContext();
    return global != nullptr ? *global : fallback;
}

// The face's view from the origin matrix: the shared cube-face basis (rows right, up, back of
// +X, -X, +Y, -Y, +Z, -Z) times the origin.
Matrix4x4f CubeFaceWorldToCamera(int32_t face, const Matrix4x4f& origin)
{
    Matrix4x4f basis;
    Matrix4x4f unusedProjection;
    // The position is zero so that the basis is a pure rotation; the camera's position comes in
    // through the origin matrix. The projection has to be received but is not used, as the camera
    // builds its own.
    CalculatePointShadowFace(Vector3f::zero, 1.0f, 0.1f, face, &basis, &unusedProjection);
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(basis, origin, &worldToCamera);
    return worldToCamera;
}
}

// Draws the requested faces one after another into a single temporary and copies each into the
// target. The temporary is the face size times the factor, so a 256 texel face with factor 2 is
// drawn at 512 and then reduced. The checks that return false come before the camera is changed;
// after them, everything overridden here is put back at the end.
bool Camera::RenderToCubemap(Texture* target, int32_t faceMask, PipelineRenderCallback callback, void* userData, int32_t resolutionFactor, int32_t stereoEye)
{
    // At most one of the two pointers is set. A null target or another kind of texture leaves both
    // null and ends in the last error branch.
    Cubemap* cubemap = target != nullptr && target->IsDerivedFrom(&Cubemap::s_TypeRecord) ? static_cast<Cubemap*>(target) : nullptr;
    RenderTexture* cubeTexture = target != nullptr && target->IsDerivedFrom(&RenderTexture::s_TypeRecord) ? static_cast<RenderTexture*>(target) : nullptr;
    int32_t colorFormat = 0;
    int32_t samples = 1;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unable to render to cubemap for camera with name '%s'. Make sure it's marked as 'Readable'.", GetName());
            return false;
        }
        // A cubemap that reports no format is treated as ARGB32 and so passes the check.
        const TextureFormat format = cubemap->GetTextureFormat() > kTexFormatNone ? cubemap->GetTextureFormat() : kTexFormatARGB32;
        if (!IsUsableCubemapFormat(format))
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "Unsupported texture format while rendering to cubemap for camera with name '%s'. Needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf.", GetName());
            return false;
        }
        colorFormat = GetDefaultColorFormat();
    }
    else if (cubeTexture != nullptr)
    {
        // Dimension 4 is the cube layout; other render textures have no six faces to blit into.
        if (cubeTexture->GetDimension() != 4)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Render texture must be a cubemap for camera with name '%s'", GetName());
            return false;
        }
        // The temporary takes over the target's colour format and sample count.
        colorFormat = cubeTexture->GetDescriptor().colorFormat;
        samples = cubeTexture->GetDescriptor().samples;
    }
    else
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "A valid cubemap texture or render texture must be provided for camera with name '%s'.", GetName());
        return false;
    }
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Remembers whether the frame was begun here. Each exit below must end such a frame, and must
    // leave alone one that the caller had already begun.
    bool frameBegun = false;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        frameBegun = true;
    }
    if (!device.IsValidState())
    {
        if (frameBegun)
            device.EndFrame();
        return false;
    }
    UpdateAllRenderers();

    // A face size of 0 would ask the buffer manager for the viewport's size instead.
    const int32_t size = target->GetDataWidth();
    // Zero and negative factors count as 1, so the temporary is never smaller than a face.
    const int32_t factor = resolutionFactor < 1 ? 1 : resolutionFactor;
    RenderTexture* temporary = size > 0 ? GetRenderBufferManager().GetTempBuffer(size * factor, size * factor, kDepthBitsFourByte, colorFormat, 0, 0, samples) : nullptr;
    if (temporary == nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", GetName());
        if (frameBegun)
            device.EndFrame();
        return false;
    }

    // Declared at this level because the context may refer to it until the state is restored at
    // the end.
    ShaderPassContext fallback;
    ShaderPassContext& context = CubemapPassContext(fallback);
    SavedRenderState savedState;
    // Must come before the temporary is bound, or the restore would bring back the temporary
    // instead of the caller's state.
    SaveRenderState(savedState, context);
    RenderTexture* previousTarget = m_TargetTexture;
    SetupRenderTarget(temporary);
    CameraStandaloneStack stack;
    BeginStandaloneStack(stack);
    m_TargetTexture = PPtr<RenderTexture>(temporary);
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    // A 90 degree view with aspect 1 covers exactly one side of a cube, since tan(45) is 1 and the
    // half width equals the distance. The six views then meet without gap or overlap.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    // The projection has to be rebuilt from the new values; the same call follows when the old
    // ones are put back.
    MarkProjectionDirty();
    // Any path other than forward and deferred is replaced by forward while the faces are drawn.
    // The camera's own setting, not the calculated path, is what was saved.
    const int32_t path = CalculateRenderingPath();
    if (path != kRenderingPathForward && path != kRenderingPathDeferred)
        m_RenderingPath = kRenderingPathForward;
    // The faces' up axis is flipped, which turns the winding over.
    const bool savedWindingFlip = device.GetUserWindingFlip();
    device.SetUserWindingFlip(true);
    if (cubeTexture != nullptr)
        RenderTexture::DiscardContents(cubeTexture, true, true);

    const Transform* transform = GetTransformPtr();
    Matrix4x4f origin;
    // For eye 0 or 1 the camera's rotation is included, so the faces turn with it. Otherwise there
    // is just the move to its position, and the faces stay on the world axes: a camera at (3, 1,
    // -2) gives a translation of (-3, -1, 2).
    if (stereoEye == 0 || stereoEye == 1)
        origin = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    else
        origin.SetTranslate(-GetPosition());

    for (int32_t face = 0; face < 6; ++face)
    {
        // Bit n selects face n: 0x04 draws just face 2, which is +Y, and 0x3F draws all six.
        if ((faceMask & (1 << face)) == 0)
            continue;
        SetCurrentTargetTexture(temporary);
        // Every render turns the switch off when it ends: each face sets it again.
        device.SetUserWindingFlip(true);
        SetWorldToCameraMatrix(CubeFaceWorldToCamera(face, origin));
        UpdateVelocity();
        // With a callback the pipeline takes over the whole render of the face; without one the
        // camera culls and draws it here.
        if (callback != nullptr)
        {
            StandaloneRenderWithPipeline(context, kRenderEvenIfDisabled | kRenderSetTargetAndViewport, callback, userData);
        }
        else
        {
            CullResults results;
            // Culling is repeated for each face and must follow the new view matrix, as every face
            // sees another part of the scene.
            CullForRender(nullptr, nullptr, results);
            Render(results, context, nullptr, kRenderEvenIfDisabled | kRenderSetTargetAndViewport, DefaultPerformRenderFunction::GetInstance(), nullptr);
            // Clears this camera's list after each face, before the next one is culled. The
            // registry may be absent.
            if (IntermediateRendererRegistry* intermediates = GetIntermediateRendererManager())
                intermediates->ClearCameraList(GetInstanceID(), 0);
        }
        if (cubeTexture != nullptr)
        {
            // The blit writes straight into the face and also scales, so a factor above 1 needs no
            // separate reduction on this route.
            ImageFilters::BlitWithMaterial(context, temporary, cubeTexture, 0, GetBlitMaterial(kBlitCopy), 0, ImageFilters::kBlitSetTarget | ImageFilters::kBlitSetMainTex,
                face, Vector2f(1, 1), Vector2f(0, 0));
            continue;
        }
        RenderTexture* faceSource = temporary;
        // ReadPixels takes size by size pixels, which would be just a corner of a larger picture.
        // It is reduced first: with size 128 and factor 3, from 384 to 128.
        if (factor >= 2)
        {
            faceSource = GetRenderBufferManager().GetTempBuffer(size, size, 0, colorFormat, 0, 0, 1);
            if (faceSource == nullptr)
            {
                LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.", GetName());
                // Goes on to the next face instead of returning, so that the camera and device
                // state is still restored below.
                continue;
            }
            ImageFilters::Blit(context, temporary, faceSource, 0, Vector2f(1, 1), Vector2f(0, 0), ImageFilters::kBlitSetTarget | ImageFilters::kBlitSetMainTex);
        }
        // ReadPixels reads from the active render texture, so the source must be bound first.
        RenderTexture::SetActive(faceSource);
        cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
        // The shared temporary must survive until the last face; just the reduced copy is given
        // back here.
        if (faceSource != temporary)
            GetRenderBufferManager().ReleaseTempBuffer(faceSource);
    }

    ResetWorldToCameraMatrix();
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    MarkProjectionDirty();
    m_TargetTexture = PPtr<RenderTexture>(previousTarget);
    SetupRenderTarget(previousTarget);
    RestoreRenderState(savedState, context);
    device.SetUserWindingFlip(savedWindingFlip);
    // Released after the camera's target and the render state have moved off it.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetColorSpaceFlag(1);
        // Applied once, after all selected faces have been read, rather than once per face.
        cubemap->Apply();
    }
    EndStandaloneStack(stack);
    if (frameBegun)
        device.EndFrame();
    return true;
}
