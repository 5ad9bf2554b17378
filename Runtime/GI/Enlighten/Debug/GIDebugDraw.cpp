/*
 * Draws the lightmap overlay, its frame, the UV wireframe and the bounds box. Each draw starts
 * with a material set-up function that fills in properties, applies pass 0 and returns the vertex
 * channels the geometry must supply, or -1 when there is nothing to draw with. The set-ups share
 * the device's current pass, so geometry has to follow its own set-up before another one runs.
 * DrawTextureOverlay layers frame, texture and wireframe in that order, and places them by
 * changing the viewport rather than the vertices.
 */
#include "Runtime/GI/Enlighten/Debug/GIDebugDraw.h"

#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/GI/Enlighten/Debug/GIDebugView.h"
#include "Runtime/GI/Enlighten/Update/MetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const ColorRGBAf kBoxColour(0.49019608f, 0.6901961f, 0.98039216f, 0.37254903f);
const ColorRGBAf kFrameColour(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kHighlightFrameColour(0.9490196f, 0.72156864f, 0.26666668f, 1.0f);

// The fallback stands in while no global context exists. It is static because a reference to it is
// returned.
ShaderPassContext& PassContext()
{
    static ShaderPassContext fallback;
    ShaderPassContext* global = GetGlobalShaderPassContext();
    return global != nullptr ? *global : fallback;
}

int32_t SetupColorMaterial(const ColorRGBAf& colour)
{
    // Starts at 0 and is handed to GetHiddenGIMaterial on each call. Every set-up function has its
    // own slot, one per shader, so a slot must not be shared between them.
    static int32_t cached = 0;
    static const int32_t colourName = InternGIPropertyName("_Color");
    Material* material = GetHiddenGIMaterial(cached, "Unlit/Color");
    if (material == nullptr)
        return -1;
    material->SetColor(colourName, colour);
    return material->SetPass(0, PassContext(), 0);
}

// Types 5, 6 and 8 to 13 count as baked; 7 does not, nor do 2 and 3. The answer selects both the
// UV set and the source of the scale and offset, so the two have to come from this same test.
bool IsBakedType(int32_t type)
{
    return type == 5 || type == 6 || (type >= 8 && type <= 13);
}

int32_t SetupTextureOverlayMaterial(Texture& texture, int32_t type)
{
    static int32_t cached = 0;
    Material* material = GetHiddenGIMaterial(cached, "Hidden/GIDebug/TextureUV");
    if (material == nullptr)
        return -1;
    // These values stay for type 3 when the format query succeeds, for type 5 without lightmap
    // settings, and for the types not tested below.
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
    // The && binds tighter than the ?:, so the result is 1 only for types 2 and 3 while the active
    // colour space is 0.
    material->SetFloat(InternGIPropertyName("_ConvertToLinearSpace"), (type == 2 || type == 3) && GetActiveColorSpace() == 0 ? 1.0f : 0.0f);
    const int32_t channels = material->SetPass(0, PassContext(), 0);
    // Scale 1 and offset 0 leave the quad's coordinates alone, so the whole texture shows. It is
    // bound only once the pass has been applied.
    if (channels != -1)
        BindGILightmapSTs(GetGfxDevice(), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    return channels;
}

// The scale and offset place the mesh's 0 to 1 UVs inside the texture: (0.5, 0.5, 0.25, 0.25) maps
// 0 to 0.25 and 1 to 0.75, the middle quarter. Realtime types turn _StaticUV1 off, baked ones turn
// it on.
int32_t SetupUVWireframeMaterial(const ColorRGBAf& colour, const Vector4f& scaleOffset, bool realtime)
{
    static int32_t cached = 0;
    Material* material = GetHiddenGIMaterial(cached, "Hidden/GIDebug/UV1sAsPositions");
    if (material == nullptr)
        return -1;
    material->SetColor(InternGIPropertyName("_Color"), colour);
    material->SetFloat(InternGIPropertyName("_StaticUV1"), realtime ? 0.0f : 1.0f);
    const int32_t channels = material->SetPass(0, PassContext(), 0);
    if (channels != -1)
        BindGILightmapSTs(GetGfxDevice(), scaleOffset);
    return channels;
}

// Where the renderer's texels lie in the shown texture: its place in its GI system for the
// realtime types, its baked lightmap tiling for the baked ones.
Vector4f WireframeScaleOffset(const MeshRenderer& renderer, bool realtime)
{
    const Vector4f whole(1.0f, 1.0f, 0.0f, 0.0f);
    // A statically batched renderer gets the identity here, so its tiling offset is not applied.
    if (!realtime)
        return renderer.m_StaticBatchSubMeshCount != 0 ? whole : renderer.m_LightmapTilingOffset;
    LightmapSettings* settings = GetLightmapSettings();
    const EnlightenRendererInformation* information
        = settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(renderer.GetInstanceID()) : nullptr;
    // A renderer the scene mapping does not list falls back to the whole texture.
    return information != nullptr ? GetDynamicLightmapSTForRenderer(&renderer, *information) : whole;
}

// Each corner serves as both position and texture coordinate. Under the 0 to 1 orthographic
// projection the quad fills the viewport exactly, so the viewport alone decides where it lands.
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

// Emits two vertices, so it belongs between an ImmediateBegin with kPrimitiveLines and its
// ImmediateEnd.
void Line(GfxDevice& device, const Vector3f& a, const Vector3f& b)
{
    device.ImmediateVertex(a.x, a.y, a.z);
    device.ImmediateVertex(b.x, b.y, b.z);
}
}

void DrawRendererUVWireframe(int32_t textureType, MeshRenderer& renderer)
{
    const bool realtime = !IsBakedType(textureType);
    const int32_t channels = SetupUVWireframeMaterial(kBoxColour, WireframeScaleOffset(renderer, realtime), realtime);
    // Leaving before wireframe mode is switched on means a failed set-up cannot leave it on.
    if (channels == -1)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    {
        // The context keeps pointers to this snapshot and to the queue's allocator, so both must
        // live until the callbacks below have run.
        RenderSettingsSnapshot lighting;
        lighting.Init(GetLightmapSettings(), GetRenderSettings());
        RenderNodeQueue queue(kMemTempAlloc);
        RenderNodeContext context;
        context.nodeIndex = int32_t(queue.AddNode());
        context.allocator = &queue.GetAllocator();
        context.lightProbeContext = &lighting;
        // Has to precede AddAsRenderNode, which fills the node from the renderer's current state.
        renderer.UpdateTransformInfoNow();
        // A negative result means the renderer gave no node, so the entry reserved above is taken
        // out again.
        if (renderer.AddAsRenderNode(queue, context) < 0)
            queue.RemoveLastNode();
        else
        {
            const RenderNode& node = queue.nodes[context.nodeIndex];
            const int32_t first = renderer.m_StaticBatchFirstSubMesh;
            const int32_t batched = renderer.m_StaticBatchSubMeshCount;
            // Picks the submesh for each material slot. Unbatched, slot s draws first + s. Batched
            // with first 5 and count 2, slots 0 and 1 draw submeshes 5 and 6, and each further
            // slot draws 6 again. A null callback ends the loop before its first pass.
            for (int32_t slot = 0; slot < renderer.GetMaterialCount() && node.drawCallback != nullptr; ++slot)
                node.drawCallback(queue, uint32_t(context.nodeIndex), uint32_t(channels), batched != 0 && slot >= batched ? first + batched - 1 : first + slot);
        }
    }
    device.SetWireframe(false);
}

void DrawBoundsBox(const Vector3f& centre, const Vector3f& extents)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Centre and extents are already in world space, so a leftover world matrix would move the
    // box. View and projection stay as the caller set them.
    device.SetWorldMatrix(identity);
    const int32_t channels = SetupColorMaterial(kBoxColour);
    if (channels != -1)
    {
        // The factor applies to the half sizes, not to the position: centre 10 with extent 2 gives
        // 7.98 to 12.02. An extent of 0 stays flat.
        const Vector3f low(centre.x - 1.01f * extents.x, centre.y - 1.01f * extents.y, centre.z - 1.01f * extents.z);
        const Vector3f high(centre.x + 1.01f * extents.x, centre.y + 1.01f * extents.y, centre.z + 1.01f * extents.z);
        // Read by the same index, the two arrays walk round the box: (low, low), (high, low),
        // (high, high), (low, high). The % 4 below joins the last corner to the first.
        const float xs[4] = { low.x, high.x, high.x, low.x };
        const float zs[4] = { low.z, low.z, high.z, high.z };
        // Two rings of four edges, then four uprights, make the twelve edges.
        for (const float y : { low.y, high.y })
        {
            device.ImmediateBegin(kPrimitiveLines, uint32_t(channels));
            for (int32_t i = 0; i < 4; ++i)
                Line(device, Vector3f(xs[i], y, zs[i]), Vector3f(xs[(i + 1) % 4], y, zs[(i + 1) % 4]));
            device.ImmediateEnd();
        }
        for (int32_t i = 0; i < 4; ++i)
        {
            device.ImmediateBegin(kPrimitiveLines, uint32_t(channels));
            Line(device, Vector3f(xs[i], low.y, zs[i]), Vector3f(xs[i], high.y, zs[i]));
            device.ImmediateEnd();
        }
    }
    // Outside the if, so the matrix also returns when the material set-up failed.
    device.SetWorldMatrix(world);
}

void DrawTextureOverlay(Texture* texture, Object* object, int32_t textureType, float scale)
{
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const ScreenManager* screen = GetScreenManager();
    // The layout follows the screen manager's size; the current viewport, which may be smaller,
    // counts only when there is no manager.
    const GIDebugOverlayLayout layout = ComputeGIDebugOverlayLayout(screen != nullptr ? screen->GetWidth() : viewport.width,
        screen != nullptr ? screen->GetHeight() : viewport.height, texture->GetDataWidth(), texture->GetDataHeight(), scale);
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    // The combined matrix must be refreshed after both the projection and the view are set, here
    // and again when they are restored.
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(identity);
    // The frame is a filled quad, two pixels wider and higher than the texture. It goes first so
    // that the texture covers all but its one-pixel border.
    const int32_t frame = SetupColorMaterial(scale > 0.0f ? kFrameColour : kHighlightFrameColour);
    if (frame != -1)
    {
        device.SetViewport(layout.frame);
        DrawUnitQuad(device, frame);
    }
    const int32_t overlay = SetupTextureOverlayMaterial(*texture, textureType);
    if (overlay != -1)
    {
        device.SetViewport(layout.texture);
        DrawUnitQuad(device, overlay);
    }
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object);
    // The wireframe relies on the viewport still being layout.texture, which holds only if the
    // overlay was drawn. The cast gives null for a null object or another type.
    if (frame != -1 && overlay != -1 && scale > 0.0f && renderer != nullptr)
        DrawRendererUVWireframe(textureType, *renderer);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);
}
