// Frames drawn through the Metal device, rasterised by the stand-in, against the same engine calls
// on the OpenGL ES device on Mesa: programs given colours from property sheets, textures, blending,
// depth tests and clears inside a pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"
#include "Runtime/Testing/Rendering/MetalTestPrograms.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// A corner: OpenGL ES clip x, y and z, texture coordinate.
struct FrameVertex
{
    // Five floats, 20 bytes. FrameVertexLayout names these offsets by number, so a change here
    // needs one there.
    float x, y, depth, u, v;
};

// One engine call of a frame.
struct FrameStep
{
    // The kind also tells which fields count: a clear uses rgba and viewport and ignores the
    // triangles, while the draws ignore viewport.
    enum Kind { kFlat, kTextured, kClearInPass };
    Kind kind;
    float rgba[4];
    std::vector<FrameVertex> triangles;
    bool blended = false;      // source alpha over the target
    bool depthTested = false;  // less, written; else always, not written
    RectInt viewport = {};     // of a clear inside the pass, in rows from the first read back
};

// A square target of size by size pixels. The steps run in order after the first clear, so later
// ones draw over earlier ones.
struct Frame
{
    int32_t size;
    float clear[4];
    std::vector<FrameStep> steps;
};

// A 4 x 4 RGBA8 texture of distinct texels, row 0 first.
std::vector<uint8_t> FixtureTexels()
{
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (int32_t texel = 0; texel < 16; ++texel)
    {
        // Texel 5 is (80, 195, 80, 255). At texel 15 the channels reach 240, 75 and 240, so none
        // of them wraps around in a byte.
        const uint8_t rgba[4] = {uint8_t(texel * 16), uint8_t(255 - texel * 12), uint8_t((texel % 4) * 80), 255};
        std::memcpy(&texels[size_t(texel) * 4], rgba, 4);
    }
    return texels;
}

VertexChannelsInfo FrameVertexLayout()
{
    VertexChannelsInfo layout;
    // Channels not named below stay all zero, with no components. Channel 0 has three floats at
    // byte 0, and channel 4 has two at byte 12, right after them.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[4] = {0, 12, 0, 2};
    return layout;
}

// The values a step's program reads, as the engine prepares them from a property sheet: "_Color"
// and the texture "_MainTex".
dynamic_array<uint8_t> StepValues(const GpuProgramParameters& parameters, const FrameStep& step, TextureID texture)
{
    ShaderPropertySheet sheet;
    FastPropertyName color;
    color.Init("_Color");
    sheet.SetVector(color.index, step.rgba, 0);
    ShaderTexturePropertyName mainTex;
    mainTex.Init("_MainTex");
    // The texture is 4 x 4 texels, so 0.25 is the size of one texel in texture coordinates. It is
    // set for flat steps too, so one function serves both programs.
    sheet.SetTextureById(mainTex, texture, 4, 4, 0.25f, 0.25f);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    parameters.PrepareValues(sheet, values);
    return values;
}

// The device-side binding of a step's program, per API.
typedef std::function<void(GfxThreadableDevice&, const FrameStep&, TextureID)> BindProgram;

// Issues the frame's calls on the device, whose target is bound and whose pass is open after a
// clear of colour and depth.
void DrawFrame(GfxDevice& device, const Frame& frame, TextureID texture, const BindProgram& bind,
    const std::function<RectInt(const RectInt&)>& deviceRect)
{
    // Clears depth to 1, the far end, so the first depth-tested quad passes wherever it lies
    // nearer than that.
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(frame.clear[0], frame.clear[1], frame.clear[2], frame.clear[3]), 1.0f, 0);
    RasterStateDesc noCulling;
    // Culling is off so that a difference in winding between the two APIs cannot drop triangles
    // from one image.
    noCulling.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCulling));
    for (const FrameStep& step : frame.steps)
    {
        if (step.kind == FrameStep::kClearInPass)
        {
            // Steps give the rectangle in rows from the bottom; deviceRect turns it into the rows
            // of the device being drawn on.
            const RectInt rect = deviceRect(step.viewport);
            device.SetViewport(rect);
            // OpenGL ES bounds a clear by the scissor and not by the viewport, so the rectangle is
            // set as both to mean the same area on either device.
            device.SetScissorRect(rect);
            device.Clear(kGfxClearColor, ColorRGBAf(step.rgba[0], step.rgba[1], step.rgba[2], step.rgba[3]), 1.0f, 0);
            // Puts the full viewport back, or the steps that follow would be squeezed into the
            // cleared rectangle.
            device.SetViewport(RectInt(0, 0, frame.size, frame.size));
            device.DisableScissor();
            continue;
        }
        BlendStateDesc blend;
        if (step.blended)
        {
            blend.targets[0].srcBlend = blend.targets[0].srcBlendAlpha = 5;  // source alpha
            blend.targets[0].dstBlend = blend.targets[0].dstBlendAlpha = 10; // one minus source alpha
        }
        // Set for each drawn step, blended or not, so that blending from one step does not carry
        // over into the next.
        device.SetBlendState(device.CreateBlendState(blend));
        DepthStateDesc depth;
        depth.depthFunc = step.depthTested ? 2 : 8;
        depth.depthWrite = step.depthTested ? 1 : 0;
        device.SetDepthState(device.CreateDepthState(depth));
        bind(static_cast<GfxThreadableDevice&>(device), step, texture);
        GfxBufferDesc desc;
        desc.size = uint32_t(step.triangles.size() * sizeof(FrameVertex));
        desc.stride = sizeof(FrameVertex);
        GfxBuffer* vertices = device.CreateBuffer(desc);
        device.InitializeBuffer(vertices, step.triangles.data(), 0);
        const VertexStreamSource stream{vertices, sizeof(FrameVertex), 0};
        DrawBuffersRange range;
        range.vertexCount = int32_t(step.triangles.size());
        // Draws the corners in the order given, three to a triangle, with a null index buffer.
        device.DrawBuffers(nullptr, 2, &stream, 1, &range, 1, device.GetVertexDeclaration(FrameVertexLayout()));
        // On Metal the command buffer is submitted only after DrawFrame returns, so the draw still
        // needs the vertex data when this is called.
        device.DeleteBuffer(vertices);
    }
}

void UploadFixtureTexture(GfxDevice& device, TextureID texture)
{
    const std::vector<uint8_t> texels = FixtureTexels();
    // The non-sRGB format keeps the texel bytes as they are when sampled, with no colour
    // conversion that could differ between the devices.
    const int32_t linearRGBA = GetGraphicsFormatForTextureFormat(kTexFormatRGBA32, false);
    device.UploadTexture2D(texture, 2, texels.data(), texels.size(), 4, 4, linearRGBA, 1, 0, 0);
    GfxTextureSamplingParams clampedBilinear;
    clampedBilinear.filter = 1;
    // Clamping keeps the bilinear filter from mixing in texels of the opposite edge at the quad's
    // border.
    clampedBilinear.wrapU = clampedBilinear.wrapV = 1;
    device.SetTextureParams(texture, clampedBilinear);
}

// The OpenGL ES device as its own fixture tests make it, run inside the Metal fixture.
class GLESFrameRenderer : public GfxDeviceGLESFixture
{
public:
    // GoogleTest leaves TestBody pure virtual, so this empty one is what lets the fixture be made
    // as a plain object. The framework does not run it, so Render calls Create and Destroy itself.
    void TestBody() override {}

    // Rows of RGBA bytes as the device reads them back (its first row is the bottom).
    std::vector<uint8_t> Render(const Frame& frame)
    {
        Create(kShellRenderingAPIOpenGLES3);
        std::vector<uint8_t> image;
        // Without a device the image stays empty, which the callers notice when they compare its
        // size.
        if (m_Device == nullptr)
            return image;
        GpuProgramCreationParams flatParams, texturedParams;
        GlslGpuProgramGLES flat(GLESProgramBytes(kGLESFlatColorProgram), flatParams);
        GlslGpuProgramGLES textured(GLESProgramBytes(kGLESTexturedTwin), texturedParams);
        const TextureID texture = m_Device->CreateTextureID();
        UploadFixtureTexture(*m_Device, texture);
        Target(Color(frame.size), Depth(frame.size));
        // A GLSL program object holds both stages, so one bind is enough here, where Metal needs
        // two.
        const BindProgram bind = [&](GfxThreadableDevice& device, const FrameStep& step, TextureID stepTexture) {
            GlslGpuProgramGLES& program = step.kind == FrameStep::kFlat ? flat : textured;
            const dynamic_array<uint8_t> values = StepValues(*program.GetParameters(), step, stepTexture);
            device.SetShadersThreadable(&program, program.GetParameters(), values.data());
        };
        // The frame's rectangles already count rows from the bottom as OpenGL ES does, so they
        // pass through unchanged.
        DrawFrame(*m_Device, frame, texture, bind, [](const RectInt& rect) { return rect; });
        Image pixels(frame.size, frame.size, kTexFormatRGBA32);
        EXPECT_TRUE(m_Device->ReadPixels(pixels, 0, 0, frame.size, frame.size, 0, 0));
        // Copied out before the device is destroyed, since pixels is local to this method.
        image.assign(pixels.GetImageData(), pixels.GetImageData() + size_t(frame.size * frame.size * 4));
        // The programs are locals, so they are unbound before the device goes and before they are
        // destroyed.
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        m_Device->DeleteTexture(texture);
        Destroy();
        return image;
    }
};

// Draws a frame on both devices and brings the images to one form, RGBA bytes with the bottom row
// first, so that the same x and y name the same spot in either. A test may set m_AfterDraw to work
// on the Metal target before RenderMetal tears it down.
class GfxDeviceMetalPixelsTest : public GfxDeviceMetalTest
{
protected:
    // Rows of RGBA bytes, turned to the OpenGL ES device's order (first row the bottom), of the frame
    // drawn through the Metal device with software draws.
    std::vector<uint8_t> RenderMetal(const Frame& frame)
    {
        EnableMetalSoftwareDraws(m_MTLDevice);
        RegisterMetalFixtureStages();
        GfxDeviceMetal& device = Create();
        std::vector<uint8_t> image;
        MetalFixtureProgram flat(kMetalFlatColorSource, "fixtureFlatVertex", "fixtureFlatFragment", true, false);
        MetalFixtureProgram textured(kMetalTexturedSource, "fixtureTexturedVertex", "fixtureTexturedFragment", false, true);
        EXPECT_TRUE(flat.vertex->IsSupported() && flat.fragment->IsSupported() && textured.vertex->IsSupported() && textured.fragment->IsSupported());
        const TextureID texture = device.CreateTextureIDAndRegister();
        UploadFixtureTexture(device, texture);
        RenderSurfaceMetal* color =
            static_cast<RenderSurfaceMetal*>(device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), frame.size, frame.size, 1, 1, 2, 0, 0));
        RenderSurfaceBase* depth = device.CreateRenderDepthSurface(device.CreateTextureIDAndRegister(), frame.size, frame.size, 1, 1, 2, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        device.SetRenderTargetsImpl(setup);
        device.SetViewport(RectInt(0, 0, frame.size, frame.size));

        const BindProgram bind = [&](GfxThreadableDevice& target, const FrameStep& step, TextureID stepTexture) {
            MetalFixtureProgram& program = step.kind == FrameStep::kFlat ? flat : textured;
            // Vertex and fragment are separate programs here. The vertex program takes no values;
            // colour and texture go to the fragment program.
            target.SetShadersThreadable(program.vertex.get(), &program.vertexParameters, nullptr);
            const dynamic_array<uint8_t> values = StepValues(program.fragmentParameters, step, stepTexture);
            target.SetShadersThreadable(program.fragment.get(), &program.fragmentParameters, values.data());
        };
        // Rows count from the top of a Metal texture.
        const int32_t size = frame.size;
        // Turns bottom-up rows into top-down ones: at size 16 a rectangle with y 4 and height 9
        // moves to y 16 - 4 - 9 = 3.
        DrawFrame(device, frame, texture, bind, [size](const RectInt& rect) { return RectInt(rect.x, size - rect.y - rect.height, rect.width, rect.height); });
        device.EndRenderPass(true);
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
        // Runs before the clean-up below, while the target and its texture still exist.
        if (m_AfterDraw)
            m_AfterDraw(device, *color);

        const uint32_t format = color->texture->PixelFormat();
        const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
        // The sRGB format counts as BGRA for the channel order but fails here, since its stored
        // bytes would be encoded and could not be compared directly.
        EXPECT_TRUE(format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatRGBA8Unorm) << format;
        const uint8_t* bytes = color->texture->ImageBytes(0, 0, 0);
        image.resize(size_t(size * size * 4));
        for (int32_t row = 0; row < size; ++row)
            for (int32_t x = 0; x < size; ++x)
            {
                // Flips the rows: at size 16, output row 0 comes from texture row 15.
                const uint8_t* pixel = bytes + (size_t(size - 1 - row) * size_t(size) + size_t(x)) * 4;
                uint8_t* out = &image[(size_t(row) * size_t(size) + size_t(x)) * 4];
                // Swaps red and blue back for a BGRA texture; green and alpha have the same place
                // in both orders.
                const uint8_t rgba[4] = {pixel[bgra ? 2 : 0], pixel[1], pixel[bgra ? 0 : 2], pixel[3]};
                std::memcpy(out, rgba, 4);
            }
        // Unbinding opens a pass of its own, which is not kept.
        device.SetShadersThreadable(nullptr, nullptr, nullptr);
        device.EndRenderPass(false);
        RenderSurfaceBase* colorSurface = color;
        device.DestroyRenderSurface(colorSurface);
        device.DestroyRenderSurface(depth);
        device.DeleteTexture(texture);
        for (const char* name : {"fixtureFlatVertex", "fixtureFlatFragment", "fixtureTexturedVertex", "fixtureTexturedFragment"})
            MTLSoftwareStages::Unregister(name);
        return image;
    }

    // Both images, OpenGL ES first (its device changes the process's caps, so it runs alone).
    void RenderBoth(const Frame& frame, std::vector<uint8_t>& gl, std::vector<uint8_t>& metal)
    {
        {
            // Declared before the renderer and so destroyed after it. Both are gone before the
            // Metal frame is drawn.
            ScopedCaps caps;
            GLESFrameRenderer renderer;
            gl = renderer.Render(frame);
        }
        metal = RenderMetal(frame);
    }

    // Runs with the frame's target still bound, once its command buffer has completed.
    std::function<void(GfxDeviceMetal&, RenderSurfaceMetal&)> m_AfterDraw;

    // Row 0 is the bottom. There is no range check, so callers first make sure that the image has
    // its full size.
    static std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& image, int32_t size, int32_t x, int32_t y)
    {
        const uint8_t* pixel = &image[(size_t(y) * size_t(size) + size_t(x)) * 4];
        return std::vector<uint8_t>(pixel, pixel + 4);
    }
};

const float kBlue[4] = {0, 0, 1, 1};

TEST_F(GfxDeviceMetalPixelsTest, ARedTriangleOnBlueReadsAsTheOpenGLESImageButForEdgePixels)
{
    Frame frame{64, {0, 0, 1, 1}, {}};
    // Three corners of the target, which fill its lower left half with red.
    FrameStep triangle{FrameStep::kFlat, {1, 0, 0, 1}, {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 0}, {1, -1, 0, 0, 0}}};
    frame.steps.push_back(triangle);
    std::vector<uint8_t> gl, metal;
    RenderBoth(frame, gl, metal);
    ASSERT_EQ(gl.size(), metal.size());
    // An empty pair of images would pass the size check above, and PixelAt would then read outside
    // them.
    ASSERT_FALSE(metal.empty());
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    // Red lies where x + y is below 63: (40, 10) gives 50 and is red, while (10, 60) gives 70 and
    // is blue.
    EXPECT_EQ(PixelAt(metal, 64, 1, 1), red);
    EXPECT_EQ(PixelAt(metal, 64, 40, 10), red);
    EXPECT_EQ(PixelAt(metal, 64, 62, 62), blue);
    EXPECT_EQ(PixelAt(metal, 64, 10, 60), blue);
    // The diagonal runs through pixel centres; the two APIs may give those pixels either colour.
    int32_t mismatches = 0;
    // Pixel centres lie on the diagonal where x + y is 63. The band from 62 to 64 is skipped,
    // which leaves out the neighbours on both sides as well.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (std::abs(x + y - 63) > 1 && PixelAt(metal, 64, x, y) != PixelAt(gl, 64, x, y))
                ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GfxDeviceMetalPixelsTest, TexturedBlendedDepthTestedAndClearedQuadsMatchTheOpenGLESDeviceWithinOneStep)
{
    // Quads as two triangles, corners off pixel centres so both rasterisers cover the same pixels.
    const auto quad = [](float left, float bottom, float right, float top, float depth) {
        // On a 16-pixel target -0.93 falls at 0.07 * 8 = 0.56 and 0.93 at 15.44, while pixel
        // centres lie at halves. The quad therefore covers columns 1 to 14 with no centre on its
        // outer edges.
        return std::vector<FrameVertex>{{left, bottom, depth, 0, 0}, {left, top, depth, 0, 1}, {right, top, depth, 1, 1}, {left, bottom, depth, 0, 0},
            {right, top, depth, 1, 1}, {right, bottom, depth, 1, 0}};
    };
    struct Case
    {
        const char* name;
        std::vector<FrameStep> steps;
    };
    FrameStep textured{FrameStep::kTextured, {}, quad(-0.93f, -0.93f, 0.93f, 0.93f, 0.0f)};
    FrameStep under{FrameStep::kFlat, {0.9f, 0.6f, 0.1f, 1}, quad(-0.93f, -0.93f, 0.43f, 0.43f, 0.0f)};
    // Where it overlaps the quad below, red becomes 0.2 * 0.35 + 0.9 * 0.65 = 0.655, about 167 of
    // 255.
    FrameStep blended{FrameStep::kFlat, {0.2f, 0.8f, 0.4f, 0.35f}, quad(-0.43f, -0.43f, 0.93f, 0.93f, 0.0f)};
    blended.blended = true;
    FrameStep nearQuad{FrameStep::kFlat, {1, 0, 0, 1}, quad(-0.93f, -0.93f, 0.43f, 0.43f, -0.5f)};
    nearQuad.depthTested = true;
    // Lies behind nearQuad and is drawn after it, so the overlap stays red only if the depth test
    // and the earlier depth write both work.
    FrameStep farQuad{FrameStep::kFlat, {0, 1, 0, 1}, quad(-0.43f, -0.43f, 0.93f, 0.93f, 0.5f)};
    farQuad.depthTested = true;
    FrameStep clear{FrameStep::kClearInPass, {0.3f, 0.7f, 0.2f, 1}, {}};
    // Off centre and not square, so a mistake in flipping the rows would move the cleared area:
    // columns 2 to 7, rows 4 to 12 from the bottom.
    clear.viewport = RectInt(2, 4, 6, 9);
    const Case cases[] = {
        {"textured", {textured}},
        {"alpha-blended", {under, blended}},
        {"depth-tested", {nearQuad, farQuad}},
        {"clear quad", {under, clear}},
    };
    for (const Case& c : cases)
    {
        const Frame frame{16, {kBlue[0], kBlue[1], kBlue[2], kBlue[3]}, c.steps};
        std::vector<uint8_t> gl, metal;
        RenderBoth(frame, gl, metal);
        ASSERT_EQ(gl.size(), metal.size()) << c.name;
        int32_t mismatches = 0, drawn = 0;
        for (size_t pixel = 0; pixel < gl.size() / 4; ++pixel)
        {
            bool differs = false;
            // One step of 255 is allowed per channel, for blending and filtering that round
            // differently on the two devices.
            for (size_t channel = 0; channel < 4; ++channel)
                differs |= std::abs(int32_t(gl[pixel * 4 + channel]) - int32_t(metal[pixel * 4 + channel])) > 1;
            mismatches += differs ? 1 : 0;
            // The clear colour has no red or green, so a pixel with either was drawn. Without this
            // count two blank images would pass as equal.
            drawn += gl[pixel * 4] != 0 || gl[pixel * 4 + 1] != 0 ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        EXPECT_GT(drawn, 40) << c.name << ": the draws cover a good part of the target";
        // RenderMetal creates a device for each case, so the fixture is started afresh in between.
        // Ending on SetUp leaves something for the framework's own TearDown to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(GfxDeviceMetalPixelsTest, ADrawnTargetReadsBackTheSameBytesThroughPixelReadsAndAsynchronousReadbackDirectAndThreadedAndAsOpenGLESButForEdges)
{
    Frame frame{16, {0, 0, 1, 1}, {}};
    frame.steps.push_back(FrameStep{FrameStep::kFlat, {1, 0.5f, 0, 1}, {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 0}, {1, -1, 0, 0, 0}}});
    const int32_t size = frame.size;
    const size_t bytes = size_t(size * size * 4);
    // Per mode (0 direct, 2 threaded): what ReadPixels gave (bottom row first) and what the
    // readback request gave (top row first).
    std::vector<uint8_t> pixelReads[2], readbacks[2];
    // RenderMetal calls this while the target is still bound, and it reads the target first on the
    // device itself and then through a threaded client.
    m_AfterDraw = [&](GfxDeviceMetal& metal, RenderSurfaceMetal& target) {
        for (int32_t mode = 0; mode < 2; ++mode)
        {
            std::unique_ptr<GfxDeviceClient> client;
            if (mode == 1)
            {
                // The client wraps the same Metal device, which is handed over before the worker
                // thread starts running commands on it.
                client = std::make_unique<GfxDeviceClient>(true);
                client->SetRealDevice(&metal);
                client->GetWorker()->StartThread();
            }
            GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : static_cast<GfxDevice&>(metal);
            Image image(size, size, kTexFormatRGBA32);
            EXPECT_TRUE(device.ReadPixels(image, 0, 0, size, size, 0, 0)) << mode;
            pixelReads[mode].assign(image.GetImageData(), image.GetImageData() + bytes);

            // Sized before its address goes into the request, as a later resize could move the
            // bytes. The zeros would show a readback that wrote nothing.
            readbacks[mode].assign(bytes, 0);
            GfxAsyncReadbackRequestDesc request;
            request.resourceID = target.textureID.m_ID;
            request.destination = readbacks[mode].data();
            request.graphicsFormat = uint32_t(GetGraphicsFormatForTextureFormat(kTexFormatRGBA32, false));
            request.dimension = 1;
            request.width = request.height = uint32_t(size);
            request.depth = 1;
            GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
            device.RequestAsyncReadback(data, &request);
            // The status is checked on the next line, so the request has to be finished when this
            // returns.
            device.UpdateAsyncReadbackData(data, true);
            EXPECT_EQ(data->status, 0) << mode;
            device.DeleteAsyncReadbackData(data);
            // Waits for the worker to run what was queued, the delete included, because the code
            // below uses the Metal device directly from this thread.
            if (client != nullptr)
                client->WaitOnCPUFence(client->InsertCPUFence());
            // The request went back to the back buffer; the next mode reads the frame's target again.
            GfxRenderTargetSetup setup;
            setup.color[0] = &target;
            setup.colorCount = 1;
            metal.SetRenderTargetsImpl(setup);
        }
    };
    std::vector<uint8_t> gl;
    {
        ScopedCaps caps;
        GLESFrameRenderer renderer;
        gl = renderer.Render(frame);
    }
    // Also fills pixelReads and readbacks, through m_AfterDraw, so they are compared only after
    // this.
    const std::vector<uint8_t> drawn = RenderMetal(frame);
    ASSERT_EQ(drawn.size(), bytes);
    ASSERT_EQ(gl.size(), bytes);
    // The same frame read with ReadPixels on OpenGL ES: only pixels on the diagonal edge, whose
    // centres lie on it, may take either colour.
    int32_t inner = 0, mismatches = 0;
    // Skips the three diagonals where x + y is 14, 15 or 16. They hold 15 + 16 + 15 = 46 pixels,
    // so 210 of the 256 are compared.
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            if (std::abs(x + y - (size - 1)) > 1)
            {
                ++inner;
                mismatches += PixelAt(drawn, size, x, y) != PixelAt(gl, size, x, y) ? 1 : 0;
            }
    EXPECT_EQ(mismatches, 0) << "of " << inner << " pixels off the edge";
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        // ReadPixels gives the bottom row first, the order RenderMetal returns, so the bytes
        // compare as they are.
        EXPECT_EQ(pixelReads[mode], drawn) << "ReadPixels, mode " << mode * 2;
        // The readback has the top row first and is turned over here: output row 0 comes from row
        // 15, at byte 15 * 16 * 4 = 960.
        std::vector<uint8_t> bottomUp(bytes);
        for (int32_t row = 0; row < size; ++row)
            std::memcpy(&bottomUp[size_t(row * size * 4)], &readbacks[mode][size_t((size - 1 - row) * size * 4)], size_t(size * 4));
        EXPECT_EQ(bottomUp, drawn) << "readback request, mode " << mode * 2;
    }
    // Ties the matching images to the colour that was asked for: 0.5 * 255 = 127.5 rounds to 128.
    // Agreement alone would also hold for a wrong colour.
    EXPECT_EQ(PixelAt(drawn, size, 1, 1), (std::vector<uint8_t>{255, 128, 0, 255}));
}
}
