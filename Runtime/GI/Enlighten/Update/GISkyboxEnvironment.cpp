/*
 * Draws the skybox into one square render target six times, once per cube face, and turns each
 * face into floats in the caller's buffer. RenderSkyboxEnvironment drives it: the scope object
 * notes what has been taken so far, GetFaceTarget picks target and image format together, and the
 * loop sets the view, draws, reads back and converts. The image format chosen at the start decides
 * which converter runs at the end. Each return after the scope exists has to go through Finish,
 * because the scope has no destructor that would undo the work.
 */
#include "Runtime/GI/Enlighten/Update/GISkyboxEnvironment.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GI/Enlighten/Update/GIEnvironment.h"
#include "Runtime/GI/Enlighten/Update/MetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kHalfFloatGraphicsFormat = 48;
constexpr int32_t kRenderUsage = 3;
constexpr int32_t kSkyTargetHalf = 2;
constexpr int32_t kSkyTargetDefault = 0;
constexpr int32_t kDepthBits = 24;
// Indexed by cube face, giving the skybox pass to draw: face 0 draws pass 2 and face 4 draws pass
// 0. Only materials with exactly six passes use it.
const int32_t kFacePasses[6] = { 2, 3, 4, 5, 0, 1 };

// The device's frame and the render state, taken on entry and given back by Finish on every path.
struct SkyboxRenderScope
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext fallback;
    ShaderPassContext& context;
    bool frameBegun = false;
    bool stateSaved = false;
    bool savedWindingFlip = false;
    SavedRenderState state;
    RenderTexture* target = nullptr;

    // The reference is bound once, to the global context if there is one and otherwise to the
    // scope's own fallback. Fallback is declared before context, so it is already constructed when
    // the reference binds.
    SkyboxRenderScope() : context(GetGlobalShaderPassContext() != nullptr ? *GetGlobalShaderPassContext() : fallback) {}

    // Undoes only what the flags and the target pointer say was done, so it fits early returns
    // too. State goes back before the target is released, and the frame ends last. Nothing is
    // reset afterwards, so call it once per scope.
    bool Finish(bool result)
    {
        if (stateSaved)
        {
            device.SetUserWindingFlip(savedWindingFlip);
            RestoreRenderState(state, context);
        }
        if (target != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(target);
        if (frameBegun)
            device.EndFrame();
        return result;
    }
};

// Falls back to the default target both when half float is unsupported and when its buffer cannot
// be had. imageFormat is rewritten on the fallback, so it matches the target returned; the result
// can still be null.
RenderTexture* GetFaceTarget(int32_t resolution, TextureFormat& imageFormat)
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    if (GetGraphicsCaps().IsFormatSupported(kHalfFloatGraphicsFormat, kRenderUsage, 0))
    {
        imageFormat = kTexFormatARGBFloat;
        if (RenderTexture* target = buffers.GetTempBuffer(resolution, resolution, kDepthBits, kSkyTargetHalf, 0, 0, 1))
            return target;
    }
    imageFormat = kTexFormatARGB32;
    return buffers.GetTempBuffer(resolution, resolution, kDepthBits, kSkyTargetDefault, 0, 0, 1);
}

// Swaps rows in place from the outside in, with one spare row. With 5 rows, 0 and 4 swap, then 1
// and 3, and row 2 stays.
void FlipRows(Image& image)
{
    const int32_t rowBytes = image.GetRowBytes();
    dynamic_array<uint8_t> row { kMemTempAlloc };
    row.resize_uninitialized(size_t(rowBytes));
    uint8_t* data = image.GetImageData();
    for (int32_t top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(row.data(), data + size_t(top) * rowBytes, size_t(rowBytes));
        std::memcpy(data + size_t(top) * rowBytes, data + size_t(bottom) * rowBytes, size_t(rowBytes));
        std::memcpy(data + size_t(bottom) * rowBytes, row.data(), size_t(rowBytes));
    }
}

// The float converter takes its stride in floats, hence the division by 4: a 64 texel wide
// ARGBFloat row has 1024 bytes, or 256 floats. An image in any other format than these two writes
// nothing.
void ConvertFace(float* buffer, float scale, const Image& image, int32_t face, bool convert)
{
    const int32_t resolution = image.GetWidth();
    if (image.GetFormat() == kTexFormatARGB32)
        ConvertEnvironmentFace(buffer, scale, image.GetImageData(), resolution, image.GetRowBytes(), face, convert);
    else if (image.GetFormat() == kTexFormatARGBFloat)
        ConvertEnvironmentFaceFloat(buffer, scale, reinterpret_cast<const float*>(image.GetImageData()), resolution, image.GetRowBytes() / 4, face,
            convert);
}

// Borrows the point light shadow code for the orientation of a cube face. Its projection is
// dropped because the caller sets its own for all faces.
Matrix4x4f FaceView(int32_t face)
{
    Matrix4x4f basis;
    Matrix4x4f unusedProjection;
    CalculatePointShadowFace(Vector3f::zero, 1.0f, 0.1f, face, &basis, &unusedProjection);
    return basis;
}

// Gives the sky shader the sun's direction with a black light colour. The w of 0 marks a direction
// rather than a position. Both the property sheet and the device's builtin slots are set, the
// latter only where the name is found.
void SetSunBuiltins(GfxDevice& device, ShaderPassContext& context, const Vector3f& direction)
{
    static const int32_t lightPosition = InternGIPropertyName("_WorldSpaceLightPos0");
    static const int32_t lightColor = InternGIPropertyName("_LightColor0");
    const Vector4f towardsSun(direction.x, direction.y, direction.z, 0.0f);
    const Vector4f black(0.0f, 0.0f, 0.0f, 0.0f);
    context.properties.SetVector(lightPosition, towardsSun, 0);
    context.properties.SetVector(lightColor, black, 0);
    int32_t index = -1;
    if (FindBuiltinVector("_WorldSpaceLightPos0", &index))
        device.SetBuiltinVector(index, towardsSun);
    if (FindBuiltinVector("_LightColor0", &index))
        device.SetBuiltinVector(index, black);
}

// Without six passes the whole sphere is drawn for each face, and the view matrix alone decides
// which part lands in the target.
void DrawFace(Material& skybox, int32_t face, ShaderPassContext& context)
{
    if (skybox.GetPassCount() == 6)
        DrawSkyboxFace(skybox, kFacePasses[face], context);
    else
        DrawSkySphere(skybox, context);
}
}

Vector3f GetSkyboxSunDirection()
{
    const RenderSettings* settings = GetRenderSettings();
    const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    const Transform* transform = sun != nullptr ? sun->GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr || !transform->HasHierarchy())
        return Vector3f(0.0f, 0.0f, -1.0f);
    return transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
}

bool RenderSkyboxEnvironment(Material& skybox, int32_t resolution, float* buffer)
{
    SkyboxRenderScope scope;
    GfxDevice& device = scope.device;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        scope.frameBegun = true;
    }
    // Checked after BeginFrame, so this return still needs Finish to end the frame.
    if (!device.IsValidState())
        return scope.Finish(false);
    TextureFormat imageFormat = kTexFormatARGB32;
    scope.target = GetFaceTarget(resolution, imageFormat);
    if (scope.target == nullptr)
        return scope.Finish(false);

    SaveRenderState(scope.state, scope.context);
    scope.stateSaved = true;
    RenderTexture::SetActive(scope.target);
    scope.savedWindingFlip = device.GetUserWindingFlip();
    device.SetUserWindingFlip(true);
    Matrix4x4f projection;
    // 90 degrees at aspect 1 makes the six views meet edge to edge.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    const RenderSettings* settings = GetRenderSettings();
    const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun != nullptr)
    {
        // With a sun that is not ready the render is given up rather than lit from the fallback
        // direction. The buffer is still untouched here, as on each false return.
        const Transform* transform = sun->GetGameObject().QueryTransform();
        if (transform == nullptr || !transform->HasHierarchy())
        {
            LogFormatted(kLogModeScriptingWarning, sun->GetGameObject().GetInstanceID(), __LINE__,
                "Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.");
            return scope.Finish(false);
        }
    }
    SetSunBuiltins(device, scope.context, GetSkyboxSunDirection());
    const bool sRGBTarget = (scope.target->GetDescriptor().flags & RenderTextureDescriptor::kFlagSRGB) != 0;
    const bool convert = sRGBTarget || GetActiveColorSpace() == 0;
    const float scale = settings != nullptr ? settings->m_AmbientIntensity : 1.0f;

    Image image(resolution, resolution, imageFormat);
    for (int32_t face = 0; face < 6; ++face)
    {
        device.SetViewMatrix(FaceView(face));
        device.UpdateViewProjectionMatrix();
        // The faces share one target, so colour and depth of the previous face must go first.
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        DrawFace(skybox, face, scope.context);
        device.ReadPixels(image, 0, 0, resolution, resolution, 0, 0);
        // Brings the rows into the same order on devices with either texture origin before the
        // converter sees them. The image is reused, so each face is converted before the next
        // readback overwrites it.
        if (!GetGraphicsCaps().usesTopTextureOrigin)
            FlipRows(image);
        ConvertFace(buffer, scale, image, face, convert);
    }
    return scope.Finish(true);
}
