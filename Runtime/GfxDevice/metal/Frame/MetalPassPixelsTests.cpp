// The Metal stand-in's passes against the OpenGL ES device on Mesa: the same cleared frame, single
// and multisampled with its resolve, gives the same bytes; a bilinear final blit and triangles drawn
// with interpolated colours, a depth test and alpha blending the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Testing/Rendering/GLTestProgram.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"

namespace
{
// Reads OpenGL ES results through the fixture's Pixel and gets the Metal counterpart from
// MetalClearedPixel, both as one packed number, so a single comparison covers the four channels.
class MetalPassPixelsTest : public GfxDeviceGLESFixture
{
protected:
    // The RGBA8 pixel (x, y) of a 4 x 4 stand-in target cleared to the colour, as 0xRRGGBBAA.
    static uint32_t MetalClearedPixel(const ColorRGBAf& colour, uint64_t samples, int32_t x, int32_t y)
    {
        MTLDevice device;
        std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4);
        if (samples > 1)
        {
            descriptor.textureType = MTLTextureType2DMultisample;
            descriptor.sampleCount = samples;
        }
        std::shared_ptr<MTLTexture> target = device.NewTexture(descriptor);
        // Single-sampled, the target stands in for the resolve texture, so the read-back below
        // works the same in both cases.
        std::shared_ptr<MTLTexture> resolve = samples > 1 ? device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4)) : target;
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        // The multisampled target is only resolved, its samples are not kept; the read-back
        // therefore has to come from the resolve texture.
        pass.colorAttachments[0].storeAction = samples > 1 ? MTLStoreActionMultisampleResolve : MTLStoreActionStore;
        pass.colorAttachments[0].resolveTexture = samples > 1 ? resolve : nullptr;
        // Walks r, g, b and a as four consecutive floats, so it depends on ColorRGBAf keeping them
        // in that order without gaps.
        const float* channels = &colour.r;
        for (int channel = 0; channel < 4; ++channel)
            pass.colorAttachments[0].clearColor[channel] = channels[channel];
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
        EXPECT_NE(encoder, nullptr);
        if (encoder == nullptr)
            return 0;
        encoder->EndEncoding();
        commandBuffer->Commit();
        // GetBytes reads the texture from the CPU, so the clear must have finished first.
        commandBuffer->WaitUntilCompleted();
        uint8_t rgba[4] = {};
        resolve->GetBytes(rgba, 4, 0, MTLRegion::Make2D(uint64_t(x), uint64_t(y), 1, 1), 0, 0);
        // Red goes into the top byte and alpha into the lowest: opaque red gives 0xFF0000FF. Pixel
        // on the OpenGL ES side has to use the same order.
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
};

// Clears the same colour on both devices, first directly and then through a 4-sample target with a
// resolve, and expects identical bytes with no tolerance. Two opposite corners are enough for a
// uniform image, and the differing row order of the two APIs cannot show in it.
TEST_F(MetalPassPixelsTest, ClearedAndResolvedFramesMatchTheOpenGLESDevice)
{
    const ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);
    RenderSurfaceBase* resolved = Color(4);
    for (int32_t samples : {1, 4})
    {
        // The single-sampled round clears the resolve surface itself; the second round makes a
        // 4-sample surface and resolves it into that one.
        RenderSurfaceBase* target = samples == 1 ? resolved : Color(4, samples);
        Target(target, nullptr);
        m_Device->Clear(kGfxClearColor, colour, 1.0f, 0);
        if (samples > 1)
        {
            m_Device->ResolveColorSurface(target, resolved);
            // Pixel reads from the bound target, so the resolved surface has to be bound again
            // after the multisampled one was rendered.
            Target(resolved, nullptr);
        }
        for (int32_t position : {0, 3})
            EXPECT_EQ(MetalClearedPixel(colour, uint64_t(samples), position, position), Pixel(position, position)) << samples << " samples";
    }
}

// Texels of a 2 x 2 RGBA8 texture, row by row.
const uint8_t kBlitTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// The 8 x 8 image the Metal device's final blit draws of the texels, rasterised by the stand-in.
std::vector<uint8_t> MetalBlitImage()
{
    MTLDevice device;
    EnableMetalSoftwareDraws(device);
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    // The blitter and the submit below are reached through global state, not through arguments, so
    // device and queue must be installed before Prepare.
    SetMetalDevice(&device);
    SetMetalFrameQueue(queue);
    std::shared_ptr<MTLTexture> source = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
    // The last argument is the row pitch: 2 texels of 4 bytes are 8.
    source->ReplaceRegion(0, 0, 2, 2, kBlitTexels, 8);
    MTLTextureDescriptor target = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 8, 8);
    target.usage = MTLTextureUsageRenderTarget;
    std::shared_ptr<MTLTexture> destination = device.NewTexture(target);
    MetalBlitter& blitter = MetalBlitter::Get();
    EXPECT_TRUE(blitter.Prepare(destination));
    blitter.Blit(nullptr, source, 0, 0, 0, 0, false);
    SubmitMetalCommandBuffer();
    // SubmitMetalCommandBuffer returns without waiting, so the image is complete only once the GPU
    // is idle.
    device.GPU().WaitUntilIdle();
    // The device is a local of this function while the blitter and the frame state outlive it.
    // They have to let go of it before the return, or the next test would start with a dangling
    // device.
    blitter.Reset();
    SetMetalFrameQueue(nullptr);
    SetMetalDevice(nullptr);
    const uint8_t* bytes = destination->ImageBytes(0, 0, 0);
    // Copies the 8 * 8 * 4 = 256 bytes out, since the texture's memory goes away with the locals.
    return std::vector<uint8_t>(bytes, bytes + 8 * 8 * 4);
}

// Magnifies the 2 x 2 texture to 8 x 8 on both devices, so most pixels are mixed from neighbouring
// texels. A difference of one step in 255 per channel is accepted, because the two filters may
// round differently.
TEST_F(MetalPassPixelsTest, BilinearFinalBlitMatchesTheOpenGLESBlitWithinOneStep)
{
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, 2, kBlitTexels, sizeof(kBlitTexels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    // Clamping matters at the borders: target pixel 0 samples at 0.5 / 8 * 2 = 0.125 texels,
    // before the first texel centre at 0.5. Clamped, it stays pure red; with repeat it would mix
    // in the texel from the opposite side.
    GfxTextureSamplingParams clampedBilinear;
    clampedBilinear.filter = 1;
    clampedBilinear.wrapU = clampedBilinear.wrapV = 1;
    m_Device->SetTextureParams(texture, clampedBilinear);
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    Target(Color(8), nullptr);
    ClearColor(0.5f, 0.5f, 0.5f);  // binds the target
    GLApiLayer& layer = m_Device->GetApi();
    GLBlitProgram blit = {};
    ASSERT_TRUE(EnsureBlitProgram(layer, blit, true, false));
    BlitTexture(layer, blit, record->name, GL_TEXTURE_2D, nullptr);

    // Texture row 0 lands on the first row each API reads back: the top of a Metal target, the
    // bottom of an OpenGL ES one.
    const std::vector<uint8_t> metal = MetalBlitImage();
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const uint32_t gl = Pixel(x, y);
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                // Unpacks channel 0, red, with a shift by 24 and channel 3, alpha, with a shift by
                // 0, to match the byte order of the Metal image.
                const int32_t expected = int32_t((gl >> (24 - 8 * channel)) & 0xFF);
                // Both sides are widened to signed integers, so the difference can go below zero
                // before abs. Pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
                if (std::abs(int32_t(metal[(y * 8 + x) * 4 + channel]) - expected) > 1)
                    ++mismatches;
            }
        }
    EXPECT_EQ(mismatches, 0);
    DestroyBlitProgram(layer, blit);
    m_Device->DeleteTexture(texture);
}

// A 16 x 16 scene in window pixels (y counted from the first row read back): an opaque triangle,
// a farther one behind it, then a half-transparent quad over both. No edge runs through a pixel
// centre, so both rasterisers cover the same pixels.
struct SceneVertex
{
    // Position in pixels from 0 to 16 and depth from 0 (near) to 1 (far); each API's clip
    // coordinates are derived from these when the vertices are packed.
    float x, y, depth;
    float rgba[4];
};
struct SceneDraw
{
    // The range of kScene vertices this draw uses, three for each triangle.
    int first, count;
    bool blended;  // source-alpha blending, depth always passing and not written; else depth less, written
};
// The last six vertices are the quad, as two triangles sharing the diagonal from (3.2, 3.3) to
// (12.6, 12.7). That line is y = x + 0.1, so it misses the pixel centres, and no pixel on the seam
// is blended twice or left out.
const SceneVertex kScene[12] = {
    {1.3f, 2.1f, 0.5f, {1, 0, 0, 1}}, {14.7f, 4.2f, 0.5f, {1, 1, 0, 1}}, {6.1f, 13.9f, 0.5f, {1, 0, 1, 1}},
    {0.4f, 9.3f, 0.75f, {0, 1, 0, 1}}, {15.6f, 8.2f, 0.75f, {0, 1, 1, 1}}, {8.3f, 0.2f, 0.75f, {0, 0.5f, 0, 1}},
    {3.2f, 3.3f, 0.1f, {0, 0, 1, 0.5f}}, {12.6f, 3.3f, 0.1f, {0, 0, 1, 0.5f}}, {12.6f, 12.7f, 0.1f, {1, 1, 1, 0.5f}},
    {3.2f, 3.3f, 0.1f, {0, 0, 1, 0.5f}}, {12.6f, 12.7f, 0.1f, {1, 1, 1, 0.5f}}, {3.2f, 12.7f, 0.1f, {0.2f, 0.2f, 0.2f, 0.5f}},
};
// The order is part of the test. The triangle at depth 0.5 comes first, so the one at 0.75 must
// fail the depth test where they overlap, and the blended quad comes last because its result
// depends on what is already there.
const SceneDraw kSceneDraws[3] = {{0, 3, false}, {3, 3, false}, {6, 6, true}};
// In 8 bits this is 26, 51, 77, or 0x1A334D, the value the coverage count in the scene test
// compares with; change both together.
const float kSceneClear[4] = {0.1f, 0.2f, 0.3f, 1.0f};

// Takes its vertices from uniform arrays indexed by gl_VertexID, so no vertex buffer is needed.
// gl_VertexID counts from the draw's first vertex: the quad's draw reads entries 6 to 11.
const char kSceneVertexSource[] =
    "#version 300 es\n"
    "uniform vec4 positions[12];\n"
    "uniform vec4 colors[12];\n"
    "out vec4 color;\n"
    "void main()\n{\n"
    "    gl_Position = positions[gl_VertexID];\n"
    "    color = colors[gl_VertexID];\n}\n";
// Passes the interpolated colour through unchanged, which leaves interpolation, blending and
// rounding as the things compared.
const char kSceneFragmentSource[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main()\n{\n"
    "    fragColor = color;\n}\n";

// The function names must equal those registered with MTLSoftwareStages in MetalSceneImage, where
// C++ lambdas do the same work for the software rasteriser. An edit to one form has to be repeated
// in the other.
const char kSceneMetalSource[] = R"(
struct SceneInput { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };
struct SceneVaryings { float4 position [[position]]; float4 color; };
vertex SceneVaryings pixelsSceneVertex(SceneInput in [[stage_in]]) { SceneVaryings out; out.position = in.position; out.color = in.color; return out; }
fragment float4 pixelsSceneFragment(SceneVaryings in [[stage_in]]) { return in.color; }
)";

// The scene on the stand-in with software draws, as rows of RGBA bytes from the top.
std::vector<uint8_t> MetalSceneImage()
{
    MTLDevice device;
    EnableMetalSoftwareDraws(device);
    // Attribute 0 is the clip position and attribute 1 the colour, 16 bytes each, as the vertex
    // descriptor below lays them out. The colour travels in the first four varying floats, where
    // the fragment stage picks it up.
    MTLSoftwareStages::RegisterVertex("pixelsSceneVertex", 4, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        std::memcpy(out.position, in.attributes[0], 16);
        std::memcpy(out.varyings, in.attributes[1], 16);
    });
    MTLSoftwareStages::RegisterFragment("pixelsSceneFragment", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        std::memcpy(out.colors[0], in.varyings, 16);
        return true;
    });
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(kSceneMetalSource, MTLCompileOptions(), nullptr);
    EXPECT_NE(library, nullptr);
    if (library == nullptr)
        return {};
    MTLTextureDescriptor target = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 16, 16);
    target.usage = MTLTextureUsageRenderTarget;
    std::shared_ptr<MTLTexture> color = device.NewTexture(target);
    // Reuses the descriptor with only the format changed, so depth and colour agree in size and
    // usage.
    target.pixelFormat = MTLPixelFormatDepth32Float;
    std::shared_ptr<MTLTexture> depth = device.NewTexture(target);

    // Index 0 is the opaque pipeline and index 1 the blended one; depthStates follows the same
    // order, and the draw loop picks both by draw.blended.
    std::shared_ptr<MTLRenderPipelineState> pipelines[2];
    for (int blended = 0; blended < 2; ++blended)
    {
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->NewFunctionWithName("pixelsSceneVertex");
        descriptor.fragmentFunction = library->NewFunctionWithName("pixelsSceneFragment");
        // Each vertex is 32 bytes in buffer 0: the position at offset 0, the colour at offset 16.
        descriptor.vertexDescriptor.attributes[0] = {MTLVertexFormatFloat4, 0, 0};
        descriptor.vertexDescriptor.attributes[1] = {MTLVertexFormatFloat4, 16, 0};
        descriptor.vertexDescriptor.layouts[0].stride = 32;
        descriptor.colorAttachments[0].pixelFormat = MTLPixelFormatRGBA8Unorm;
        descriptor.colorAttachments[0].blendingEnabled = blended != 0;
        // The factors have no effect while blending is off. With it on, alpha is blended like the
        // colours: source 0.5 over an opaque pixel gives 0.5 * 0.5 + 1 * 0.5 = 0.75. The OpenGL ES
        // side sets the same four factors.
        descriptor.colorAttachments[0].sourceRGBBlendFactor = descriptor.colorAttachments[0].sourceAlphaBlendFactor = MTLBlendFactorSourceAlpha;
        descriptor.colorAttachments[0].destinationRGBBlendFactor = descriptor.colorAttachments[0].destinationAlphaBlendFactor =
            MTLBlendFactorOneMinusSourceAlpha;
        // A Metal pipeline has to name the formats of the pass it is used in, so the blended one
        // declares the depth format too, although it writes no depth.
        descriptor.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
        pipelines[blended] = device.NewRenderPipelineState(descriptor, nullptr);
    }
    MTLDepthStencilDescriptor less;
    less.depthCompareFunction = MTLCompareFunctionLess;
    less.depthWriteEnabled = true;
    // The second state relies on the descriptor's defaults, always pass and no write, which is
    // what the blended quad needs.
    const std::shared_ptr<MTLDepthStencilState> depthStates[2] = {device.NewDepthStencilState(less), device.NewDepthStencilState(MTLDepthStencilDescriptor())};

    // Clip positions with y negated, so the first row of the target is the first row read back.
    std::shared_ptr<MTLBuffer> vertices = device.NewBuffer(sizeof(kScene) / sizeof(kScene[0]) * 32, 0);
    for (size_t index = 0; index < 12; ++index)
    {
        const SceneVertex& vertex = kScene[index];
        // Maps 0 to 16 pixels onto -1 to 1: the first vertex (1.3, 2.1) becomes (-0.8375, 0.7375).
        // Depth goes in unchanged, since Metal's clip depth already runs from 0 to 1.
        const float packed[8] = {vertex.x / 8.0f - 1.0f, 1.0f - vertex.y / 8.0f, vertex.depth, 1.0f, vertex.rgba[0], vertex.rgba[1], vertex.rgba[2], vertex.rgba[3]};
        std::memcpy(vertices->Contents() + index * 32, packed, 32);
    }
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].storeAction = MTLStoreActionStore;
    std::copy(kSceneClear, kSceneClear + 4, pass.colorAttachments[0].clearColor);
    pass.depthAttachment.texture = depth;
    // The clear depth is left at Metal's default of 1, the far end, to match the 1.0 passed to
    // Clear on the OpenGL ES side. Nothing reads depth after the pass, so it is not stored.
    pass.depthAttachment.loadAction = MTLLoadActionClear;
    pass.depthAttachment.storeAction = MTLStoreActionDontCare;
    std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
    encoder->SetVertexBuffer(vertices, 0, 0);
    for (const SceneDraw& draw : kSceneDraws)
    {
        encoder->SetRenderPipelineState(pipelines[draw.blended ? 1 : 0]);
        encoder->SetDepthStencilState(depthStates[draw.blended ? 1 : 0]);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, uint64_t(draw.first), uint64_t(draw.count), 1);
    }
    encoder->EndEncoding();
    commandBuffer->Commit();
    commandBuffer->WaitUntilCompleted();
    // The stages are registered by name and outlive this device, so they are removed again, but
    // only after the wait, when no draw can still call them.
    MTLSoftwareStages::Unregister("pixelsSceneVertex");
    MTLSoftwareStages::Unregister("pixelsSceneFragment");
    EXPECT_TRUE(device.ValidationErrors().empty());
    const uint8_t* bytes = color->ImageBytes(0, 0, 0);
    return std::vector<uint8_t>(bytes, bytes + 16 * 16 * 4);
}

// Draws the scene on both devices and compares each channel of the 256 pixels, allowing one step
// for rounding. The count of drawn pixels guards against the case where both sides agree because
// neither drew anything.
TEST_F(MetalPassPixelsTest, TrianglesWithDepthTestAndBlendingMatchTheOpenGLESDeviceWithinOneStep)
{
    GLApiLayer& layer = m_Device->GetApi();
    GLuint program = LinkTestProgram(layer, kSceneVertexSource, kSceneFragmentSource);
    ASSERT_NE(program, 0u);

    Target(Color(16), Depth(16));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(kSceneClear[0], kSceneClear[1], kSceneClear[2], kSceneClear[3]), 1.0f, 0);
    // glUniform4fv writes to the program in use, so this has to come before the uniforms are set.
    layer.UseProgram(program, false);
    float positions[48], colors[48];
    for (size_t index = 0; index < 12; ++index)
    {
        // The first vertex (1.3, 2.1) at depth 0.5 becomes (-0.8375, -0.7375, 0). The default
        // depth range turns that 0 back into 0.5, so both depth buffers hold comparable values.
        const SceneVertex& vertex = kScene[index];
        // OpenGL ES depth runs -1 to 1 in clip space, and its first row read back is the bottom.
        const float position[4] = {vertex.x / 8.0f - 1.0f, vertex.y / 8.0f - 1.0f, vertex.depth * 2.0f - 1.0f, 1.0f};
        std::memcpy(positions + index * 4, position, 16);
        std::memcpy(colors + index * 4, vertex.rgba, 16);
    }
    layer.gl.glUniform4fv(layer.gl.glGetUniformLocation(program, "positions"), 12, positions);
    layer.gl.glUniform4fv(layer.gl.glGetUniformLocation(program, "colors"), 12, colors);
    layer.SetCullMode(0);
    layer.Disable(kGLStencilTest);
    layer.Enable(kGLDepthTest);
    for (const SceneDraw& draw : kSceneDraws)
    {
        if (draw.blended)
        {
            layer.Enable(kGLBlend);
            layer.gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
        {
            layer.Disable(kGLBlend);
        }
        // Mirrors the two Metal depth states: the opaque triangles test and write, the quad does
        // neither, so its depth of 0.1 has no influence.
        layer.gl.glDepthFunc(draw.blended ? GL_ALWAYS : GL_LESS);
        layer.gl.glDepthMask(GLboolean(draw.blended ? 0 : 1));
        layer.DrawArrays(0, draw.first, draw.count, 1);
    }
    // The depth mask also governs depth clears. Left off by the quad's draw, it would keep later
    // clears from reaching the depth buffer.
    layer.gl.glDepthMask(GLboolean(1));
    layer.Disable(kGLBlend);

    const std::vector<uint8_t> metal = MetalSceneImage();
    // MetalSceneImage returns an empty vector when its library fails to build; stopping here keeps
    // the loop from indexing into it.
    ASSERT_EQ(metal.size(), 16u * 16u * 4u);
    int32_t mismatches = 0, drawnPixels = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const uint32_t gl = Pixel(x, y);
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                const int32_t expected = int32_t((gl >> (24 - 8 * channel)) & 0xFF);
                if (std::abs(int32_t(metal[(y * 16 + x) * 4 + channel]) - expected) > 1)
                    ++mismatches;
            }
            // Shifting out alpha leaves 0xRRGGBB; a pixel that differs from the clear colour was
            // touched by at least one draw.
            drawnPixels += (gl >> 8) != 0x1A334Du ? 1 : 0;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawnPixels, 100) << "the scene covers most of the target";
    DeleteProgram(layer, program);
}
}
