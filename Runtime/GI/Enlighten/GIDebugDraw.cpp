/*
 * Draws GI debug shapes in immediate mode: a wire box in world space, and a framed texture laid
 * over the screen. Both public calls save the matrices they change, set up a material pass, draw
 * only if that pass didn't return -1, and put the saved state back. The materials are cached by
 * instance id in function statics, so calls share them and set their properties again before each
 * draw.
 */
#include "Runtime/GI/Enlighten/GIDebugDraw.h"

#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kHiddenHideFlags = 61;
const ColorRGBAf kBoxColour(0.49019608f, 0.6901961f, 0.98039216f, 0.37254903f);
const ColorRGBAf kFrameColour(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kHighlightFrameColour(0.9490196f, 0.72156864f, 0.26666668f, 1.0f);

// The material of the shader, made once it is found and kept for the process.
Material* DebugMaterial(int32_t& cached, const char* shaderName)
{
    // Caching the id and not the pointer means a destroyed material is noticed and made again. A
    // failed attempt stores 0, so the next call searches for the shader once more.
    if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(cached)))
        return material;
    Shader* shader = ScriptMapper::FindShader(shaderName);
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kHiddenHideFlags) : nullptr;
    cached = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

ShaderPassContext& PassContext()
{
    // Stands in when there is no global context, so callers can pass a reference without a test.
    static ShaderPassContext fallback;
    ShaderPassContext* global = GetGlobalShaderPassContext();
    return global != nullptr ? *global : fallback;
}

// Returns the vertex channels that ImmediateBegin needs, or -1 when the material is missing, which
// callers take as a sign to skip the drawing.
int32_t SetupColorMaterial(const ColorRGBAf& colour)
{
    static int32_t cached = 0;
    static const int32_t colourName = InternGIPropertyName("_Color");
    Material* material = DebugMaterial(cached, "Unlit/Color");
    if (material == nullptr)
        return -1;
    material->SetColor(colourName, colour);
    return material->SetPass(0, PassContext(), 0);
}

// Picks the value of "_StaticUV1" for the overlay. Type 7 is left out although its neighbours 6
// and 8 are in.
bool IsBakedType(int32_t type)
{
    return type == 5 || type == 6 || (type >= 8 && type <= 13);
}

int32_t SetupTextureOverlayMaterial(Texture& texture, int32_t type)
{
    static int32_t cached = 0;
    Material* material = DebugMaterial(cached, "Hidden/GIDebug/TextureUV");
    if (material == nullptr)
        return -1;
    // These defaults hold for every type but two: type 5 takes the settings' decode values if
    // there are settings, and type 3 takes a factor of 5 when format 73 isn't supported.
    Vector4f decode(-1.0f, 1.0f, 0.0f, 0.0f);
    if (type == 5)
    {
        LightmapSettings* settings = GetLightmapSettings();
        if (settings != nullptr)
            decode = settings->GetLightmapDecodeValues();
    }
    else if (type == 3 && !GetGraphicsCaps().IsFormatSupported(73, 0, 0))
        decode = Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
    material->SetTextureProperty(InternGIPropertyName("_MainTex"), &texture);
    material->SetFloat(InternGIPropertyName("_StaticUV1"), IsBakedType(type) ? 1.0f : 0.0f);
    material->SetColor(InternGIPropertyName("_Decode_HDR"), ColorRGBAf(decode.x, decode.y, decode.z, decode.w));
    // Only types 2 and 3 under colour space 0 give 1; type 2 under colour space 1, for example,
    // gives 0.
    material->SetFloat(InternGIPropertyName("_ConvertToLinearSpace"), (type == 2 || type == 3) && GetActiveColorSpace() == 0 ? 1.0f : 0.0f);
    return material->SetPass(0, PassContext(), 0);
}

// The corners serve as both positions and texture coordinates, so under a 0 to 1 orthographic
// projection the quad fills whatever viewport is set.
void DrawUnitQuad(GfxDevice& device, int32_t channels)
{
    device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels));
    const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Adds one segment, so it must be called between ImmediateBegin with line primitives and
// ImmediateEnd.
void Line(GfxDevice& device, const Vector3f& a, const Vector3f& b)
{
    device.ImmediateVertex(a.x, a.y, a.z);
    device.ImmediateVertex(b.x, b.y, b.z);
}
}

void DrawBoundsBox(const Vector3f& centre, const Vector3f& extents)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The box corners are already in world space, so a world matrix left by earlier drawing would
    // move them.
    device.SetWorldMatrix(identity);
    const int32_t channels = SetupColorMaterial(kBoxColour);
    if (channels != -1)
    {
        // The box is 1% larger than the bounds, so its lines don't coincide with surfaces lying on
        // them: an extent of 2 is drawn as 2.02.
        const Vector3f low(centre.x - 1.01f * extents.x, centre.y - 1.01f * extents.y, centre.z - 1.01f * extents.z);
        const Vector3f high(centre.x + 1.01f * extents.x, centre.y + 1.01f * extents.y, centre.z + 1.01f * extents.z);
        // The corners go round the rectangle, so each one and the next share an edge. The modulo
        // closes the loop by joining corner 3 to corner 0.
        const float xs[4] = { low.x, high.x, high.x, low.x };
        const float zs[4] = { low.z, low.z, high.z, high.z };
        for (const float y : { low.y, high.y })
        {
            device.ImmediateBegin(kPrimitiveLines, uint32_t(channels));
            for (int32_t i = 0; i < 4; ++i)
                Line(device, Vector3f(xs[i], y, zs[i]), Vector3f(xs[(i + 1) % 4], y, zs[(i + 1) % 4]));
            device.ImmediateEnd();
        }
        // Four upright edges join the two rectangles, which makes the twelve edges of the box.
        for (int32_t i = 0; i < 4; ++i)
        {
            device.ImmediateBegin(kPrimitiveLines, uint32_t(channels));
            Line(device, Vector3f(xs[i], low.y, zs[i]), Vector3f(xs[i], high.y, zs[i]));
            device.ImmediateEnd();
        }
    }
    // Sits outside the channel test so that the matrix is restored even when nothing was drawn.
    device.SetWorldMatrix(world);
}

void DrawTextureOverlay(Texture* texture, Object*, int32_t textureType, float scale)
{
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the size of the current viewport stands in for the screen.
    const GIDebugOverlayLayout layout = ComputeGIDebugOverlayLayout(screen != nullptr ? screen->GetWidth() : viewport.width,
        screen != nullptr ? screen->GetHeight() : viewport.height, texture->GetDataWidth(), texture->GetDataHeight(), scale);
    Matrix4x4f ortho;
    // Maps 0 to 1 onto the whole viewport, so the viewports set below alone decide where each quad
    // lands.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(identity);
    // A scale of zero or less selects the highlight colour for the frame.
    const int32_t frame = SetupColorMaterial(scale > 0.0f ? kFrameColour : kHighlightFrameColour);
    if (frame != -1)
    {
        // The frame is a filled quad, so it has to be drawn before the texture or it would cover
        // it.
        device.SetViewport(layout.frame);
        DrawUnitQuad(device, frame);
    }
    const int32_t overlay = SetupTextureOverlayMaterial(*texture, textureType);
    if (overlay != -1)
    {
        device.SetViewport(layout.texture);
        DrawUnitQuad(device, overlay);
    }
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // The combined matrix is refreshed only after both projection and view are back, so later
    // drawing doesn't use the overlay's.
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);
}
