/*
 * Clears render targets, binds them and draws blit quads on a graphics device. A clear first
 * compares the viewport with the target and consults the device capabilities, then goes to the
 * device, to the device under a temporary scissor, or to a quad drawn with the clear shader. A
 * blit quad takes two calls: one fills a chunk of dynamic geometry, the next draws it. Device
 * state changed for a clear is put back before returning.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include <algorithm>

#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
// One pass for each value of the three low clear-flag bits, 0 to 7.
const int32_t kClearShaderPassCount = 8;
const float kClearQuadDepth = -100.0f;

struct BlitQuadVertex
{
    float position[3];
    float uv[2];
};
// The vertex format below places the texture coordinates at byte 12, after three floats, and the
// stride is 20; padding or a new field would break both.
static_assert(sizeof(BlitQuadVertex) == 20);

MeshVertexFormat& GetBlitQuadVertexFormat()
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat32, 2};
    return GetMeshVertexFormat(layout);
}

// The pass of the clear shader that clears these flags, or null when the shader is missing or
// not the eight-pass one.
Tintrix::Pass* ClearShaderPass(Shader*& shader, uint32_t clearFlags)
{
    // The shader is handed back through the reference because ApplyPass needs it along with the
    // pass.
    shader = GetClearShader();
    Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // The count is tested before the active sub-shader is fetched, so that fetch has one to
    // return.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    const Tintrix::SubShader& subShader = runtime->GetActiveSubShader();
    // Exactly eight passes keeps the masked index below in range; flags 5 select pass 5, and 13
    // also selects 5 because higher bits are dropped.
    if (subShader.GetPassCount() != kClearShaderPassCount)
        return nullptr;
    return subShader.GetPass(static_cast<int32_t>(clearFlags & 7));
}

// Both eyes of a stereo device draw the quad under the orthographic projection.
void SetStereoClearMatrices(GfxDevice& device)
{
    if (device.GetSinglePassStereoMode() == 0)
        return;
    // Reads the device's current projection, so the orthographic one must be set before this call;
    // otherwise both eyes would get the scene's projection.
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        device.SetStereoMatrix(eye, 0, projection);
        device.SetStereoMatrix(eye, 1, identity);
        device.SetStereoMatrix(eye, 4, identity);
    }
}

void DrawClearQuad(GfxDevice& device, uint32_t channels, const ColorRGBAf& color)
{
    // Corners run round the edge of the unit square, as a quad primitive needs; a row-by-row order
    // would cross the quad over itself.
    const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } };
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const float* corner : corners)
    {
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(corner[0], corner[1], kClearQuadDepth);
    }
    device.ImmediateEnd();
}

// A device clear is refused in three cases: a partial viewport where clears ignore the scissor,
// single-pass stereo with fewer than both eyes active (3 means both), or a capability that forces
// drawing.
bool MustClearWithShader(GfxDevice& device, bool fullTarget)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!fullTarget && !caps.clearHonoursScissor)
        return true;
    if (device.GetSinglePassStereoMode() != 0 && device.GetActiveStereoEyes() != 3)
        return true;
    return caps.forcesDrawnClears;
}
}

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const bool fullTarget = IsViewportFullTarget(device);
    if (MustClearWithShader(device, fullTarget))
    {
        ClearWithShader(clearFlags, color, context);
        return;
    }
    if (fullTarget)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    // Setting a scissor rectangle also turns scissoring on, so the on/off state is saved as well
    // as the rectangle. Restoring only the rectangle would leave scissoring on for a caller that
    // had it off.
    const bool scissored = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    device.SetScissorRect(device.GetViewport());
    device.Clear(clearFlags, color, depth, stencil);
    if (scissored)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
}

void GraphicsHelper::ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context)
{
    Shader* shader = nullptr;
    Tintrix::Pass* pass = ClearShaderPass(shader, clearFlags);
    // Leaves before any device or context state has been touched.
    if (pass == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Restores the matrices when it goes out of scope, after the quad is drawn.
    DeviceMatricesState savedMatrices(device);
    SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
    SetStereoClearMatrices(device);

    const uint8_t savedStencil = context.ownStencil;
    // Must be set before ApplyPass, which receives this context; the caller's value returns at the
    // end.
    context.ownStencil = 1;
    // A negative result means there is nothing to draw with; otherwise it is the vertex channel
    // mask for the quad.
    const int32_t channels = Tintrix::ApplyPass(*pass, 0, nullptr, context, shader, nullptr, nullptr, nullptr);
    const bool savedWireframe = device.GetWireframe();
    // In wireframe the quad would draw only its edges and leave the inside uncleared.
    device.SetWireframe(false);
    if (channels >= 0)
        DrawClearQuad(device, static_cast<uint32_t>(channels), color);
    device.SetWireframe(savedWireframe);
    context.ownStencil = savedStencil;
}

bool GraphicsHelper::IsViewportFullTarget(GfxDevice& device)
{
    // No head-mounted display exists here to answer for its own targets.
    const RectInt viewport = device.GetViewport();
    const int32_t mip = device.GetActiveMipLevel();
    // Sizes halve per mip and stop at 1: a 256-wide target at mip 1 is 128 wide, and a width of 4
    // at mip 3 would shift to 0 but counts as 1.
    const int32_t width = std::max(device.GetActiveRenderTargetWidth() >> mip, 1);
    const int32_t height = std::max(device.GetActiveRenderTargetHeight() >> mip, 1);
    return viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
}

void GraphicsHelper::SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
    int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    // A negative count binds no colour surfaces, and one above the limit drops the surplus.
    setup.colorCount = std::clamp(colorCount, 0, int32_t(kMaxColorRenderTargets));
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = surface;
        // A null entry keeps its slot, so later surfaces stay at their own index.
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // Actions serve one binding only. Binding the surface again without setting new ones
        // passes 0 for both.
        surface->loadAction = surface->storeAction = 0;
    }
    if (depth != nullptr)
    {
        setup.depth = depth;
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

bool GraphicsHelper::FillBlitQuad(GfxDevice& device, bool flip, const Rectf& source, DynamicVBOChunkHandle& chunk)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    // Asks for room for four vertices and no indices. The order of the tests matters: the chunk's
    // pointer is looked at only after the request succeeded.
    if (vbo == nullptr || !vbo->GetChunk16(sizeof(BlitQuadVertex), 4, 0, kPrimitiveQuads, &chunk) || chunk.vbPtr == nullptr)
        return false;
    // With y 0.25 and height 0.5, the bottom and top rows get v 0.25 and 0.75, or 0.75 and 0.25
    // when flipped; positions never change.
    const float first = flip ? source.y + source.height : source.y;
    const float second = flip ? source.y : source.y + source.height;
    const float left = source.x;
    const float right = source.x + source.width;
    BlitQuadVertex* vertices = static_cast<BlitQuadVertex*>(chunk.vbPtr);
    vertices[0] = BlitQuadVertex{{0.0f, 0.0f, 0.1f}, {left, first}};
    vertices[1] = BlitQuadVertex{{0.0f, 1.0f, 0.1f}, {left, second}};
    vertices[2] = BlitQuadVertex{{1.0f, 1.0f, 0.1f}, {right, second}};
    vertices[3] = BlitQuadVertex{{1.0f, 0.0f, 0.1f}, {right, first}};
    // Hands the written vertices back before any draw, so the chunk's pointer must not be written
    // through after this.
    vbo->ReleaseChunk(chunk, 4, 0);
    return true;
}

// Call only after FillBlitQuad returned true for this chunk on the same device, since the chunk
// belongs to that device's dynamic geometry.
void GraphicsHelper::DrawBlitQuad(GfxDevice& device, uint32_t channels, const DynamicVBOChunkHandle& chunk)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    vbo->DrawChunk(chunk, GetBlitQuadVertexFormat().GetVertexDeclaration(device, channels), nullptr, 0);
}
