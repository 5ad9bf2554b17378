/*
 * Drives the device's target, mip, copy, upload, resolve, read-back and plug-in paths through a
 * live GL context and checks pixels, records, counters and log text. The fixture supplies the
 * device, the captured console and helpers that make surfaces, set targets and read pixels; the
 * class here adds small textures and a way to read any level back. Setting a target does not bind
 * it, so many tests clear right afterwards to make the binding happen, and a few leave the clear
 * out on purpose. Two tests replace entries in the device's table of GL functions with wrappers
 * that record calls and pass them on to the saved originals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Every GL call of a draw that sets state, counted through wrapped entry points.
struct StateCalls
{
    // The whole table is kept, so each wrapper finds its original here. The members are static
    // because GL entry points are plain functions that receive no object.
    static inline GLEntryPoints real;
    static inline int32_t count = 0;
};

// Every wrapper counts first and then forwards its arguments unchanged, so GL still ends up in the
// state the device expects.
void CountedUseProgram(GLuint program) { ++StateCalls::count; StateCalls::real.glUseProgram(program); }
void CountedBindBuffer(GLenum target, GLuint buffer) { ++StateCalls::count; StateCalls::real.glBindBuffer(target, buffer); }
void CountedBindFramebuffer(GLenum target, GLuint framebuffer) { ++StateCalls::count; StateCalls::real.glBindFramebuffer(target, framebuffer); }
void CountedEnable(GLenum capability) { ++StateCalls::count; StateCalls::real.glEnable(capability); }
void CountedDisable(GLenum capability) { ++StateCalls::count; StateCalls::real.glDisable(capability); }
void CountedDepthFunc(GLenum function) { ++StateCalls::count; StateCalls::real.glDepthFunc(function); }
void CountedColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { ++StateCalls::count; StateCalls::real.glColorMask(r, g, b, a); }
void CountedEnableAttrib(GLuint index) { ++StateCalls::count; StateCalls::real.glEnableVertexAttribArray(index); }
void CountedAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* offset)
{
    ++StateCalls::count;
    StateCalls::real.glVertexAttribPointer(index, size, type, normalized, stride, offset);
}
void CountedUniform4fv(GLint location, GLsizei count, const GLfloat* values) { ++StateCalls::count; StateCalls::real.glUniform4fv(location, count, values); }

void WrapStateCalls(GLEntryPoints& gl)
{
    // The copy has to be taken before the first entry is replaced. A second call of this function
    // would save the wrappers as the originals, and each of them would then call itself without
    // end.
    StateCalls::real = gl;
    gl.glUseProgram = CountedUseProgram;
    gl.glBindBuffer = CountedBindBuffer;
    gl.glBindFramebuffer = CountedBindFramebuffer;
    gl.glEnable = CountedEnable;
    gl.glDisable = CountedDisable;
    gl.glDepthFunc = CountedDepthFunc;
    gl.glColorMask = CountedColorMask;
    gl.glEnableVertexAttribArray = CountedEnableAttrib;
    gl.glVertexAttribPointer = CountedAttribPointer;
    gl.glUniform4fv = CountedUniform4fv;
}

// The lower-left half of clip space.
const float kTriangle[6] = {-1, -1, -1, 1, 1, -1};
// Packed with red in the top byte and alpha in the lowest, the same order in which Pixel returns
// its result.
const uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu;
}

// Textures made with Texture() are remembered and deleted when the test ends, so a test can drop
// the id. A texture created directly through the device has to be added to m_Textures to get the
// same treatment.
class GfxDeviceGLESFrameTest : public GfxDeviceGLESFixture
{
protected:
    // A 4 x 4 texture of the graphics format filled with one byte value.
    TextureID Texture(int32_t format)
    {
        const TextureID texture = m_Device->CreateTextureID();
        // The 128 bytes are enough for 16 texels of up to 8 bytes each, so the same buffer serves
        // formats of different texel sizes.
        std::vector<uint8_t> pixels(4 * 4 * 8, 0x40);
        m_Device->UploadTexture2D(texture, 2, pixels.data(), pixels.size(), 4, 4, format, 1, 0, 0);
        m_Textures.push_back(texture);
        return texture;
    }

    // The RGBA8 texels of a level of a 2D texture, read through a framebuffer of its own.
    void ReadTexels(GLuint texture, int32_t level, int32_t width, int32_t height, uint8_t* texels)
    {
        GLApiLayer& layer = m_Device->GetApi();
        GLContextObject framebuffer = layer.GenFramebuffer();
        // Both binding points are set because GL_FRAMEBUFFER attaches to the draw framebuffer,
        // while glReadPixels takes its pixels from the read framebuffer.
        layer.BindFramebuffer(0, framebuffer);
        layer.BindFramebuffer(1, framebuffer);
        // Attaching the level itself makes it the image that is read, so width and height must lie
        // within that level's size and not that of level 0.
        CallGL<FramebufferTexture2DProc>(layer.gl.glFramebufferTexture2D, GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D), texture, level);
        CallGL<ReadPixelsProc>(layer.gl.glReadPixels, 0, 0, width, height, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), static_cast<void*>(texels));
        layer.DeleteFramebuffer(framebuffer, m_Device->GetContextMap()->GetDefaultFramebuffer());
    }

    void TearDown() override
    {
        // Deleting needs the device, so this comes before the fixture's own TearDown. A test may
        // have deleted one of these textures already; DeleteTexture is then called for an id
        // without a record.
        for (TextureID texture : m_Textures)
            m_Device->DeleteTexture(texture);
        GfxDeviceGLESFixture::TearDown();
    }

    std::vector<TextureID> m_Textures;
};

TEST_F(GfxDeviceGLESFrameTest, TheActiveTargetsAreTheLastSetBeforeAnythingBindsThem)
{
    RenderSurfaceBase* first = Color(8);
    RenderSurfaceBase* second = Color(4);
    RenderSurfaceBase* depth = Depth(8);
    Target(first, depth);
    // The clear binds the first target. That makes the two states differ afterwards: first is
    // bound, second is only requested.
    ClearColor(0, 0, 1);
    Target(second, nullptr);
    // If nothing were pending, the bound and the requested target would be the same and the checks
    // below could not tell which one the getters use.
    ASSERT_TRUE(m_Device->GetFramebufferSet()->IsPassPending());
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), second);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), nullptr);
    EXPECT_EQ(m_Device->GetActiveRenderTargetWidth(), 4);
}

TEST_F(GfxDeviceGLESFrameTest, AnUnchangedTargetIsNotSetAgainAndRendersWhereItPoints)
{
    RenderSurfaceBase* color = Color(8);
    RenderSurfaceBase* depth = Depth(8);
    // The difference is tested rather than the total, since earlier target changes count as well.
    const uint32_t changes = m_Device->GetFrameStats().renderTargetChanges;
    Target(color, depth);
    // Without this clear the pass would still be pending, and the repeated request below would be
    // passed on and counted a second time.
    ClearColor(0, 0, 1);
    Target(color, depth);
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changes + 1);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(m_Device->GetActiveRenderTargetCount(), 1);
    // The blue from before the repeated request is still there, so the skipped change left the
    // target bound and its contents untouched.
    EXPECT_EQ(Pixel(3, 3), 0x0000FFFFu);

    // Flag 0x10 binds at once even when nothing changed.
    Target(color, depth, 0x10);
    // The forced request is the second one to be counted; the unchanged one in between added
    // nothing.
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changes + 2);
    EXPECT_FALSE(m_Device->GetFramebufferSet()->IsPassPending());
}

TEST_F(GfxDeviceGLESFrameTest, MipsOfARenderedTargetAreRegeneratedWhenTheNextTargetIsBound)
{
    RenderSurfaceBase* mipped = Color(8, 1, kSurfaceGLESMipmapped | kSurfaceGLESGenerateMips);
    RenderSurfaceBase* other = Color(8);
    Target(mipped, nullptr);
    ClearColor(1, 0, 0);
    // Being cleared, and therefore bound, is enough to put the surface in the queue. The mips
    // themselves are not made until another target takes over.
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 1);

    Target(other, nullptr);
    // Target only records the new surface. It is this clear that binds it and flushes the queue.
    ClearColor(0, 1, 0);
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 0);

    // Level 2 (2 x 2) of the mipped texture now holds the red the target was cleared to.
    const GLTextureRecord* texture = GetGLTextureRecord(mipped->textureID);
    ASSERT_NE(texture, nullptr);
    uint8_t rgba[4] = {};
    // One texel is enough, as the whole surface was cleared to a single colour. Only level 0 was
    // rendered, so red here must come from mip generation.
    ReadTexels(texture->name, 2, 1, 1, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);

    // A destroyed surface leaves the queue.
    Target(mipped, nullptr);
    ClearColor(1, 0, 0);
    // No clear follows, so the other target is not bound and the queue still holds the mipped
    // surface when it is destroyed. That makes the zero below the result of the destruction and
    // not of a flush.
    Target(other, nullptr);
    // The first surface the test made is the mipped one.
    m_Device->DestroyRenderSurface(m_Surfaces[0]);
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 0);
}

TEST_F(GfxDeviceGLESFrameTest, CopiesNeedTheSameFormatGroup)
{
    const TextureID rgba8 = Texture(8);
    struct Case { int32_t format; bool copies; };
    // Format 4 has the same block size as format 8 and can be copied from it; format 48 has
    // another block size and must be refused.
    const Case cases[] = {{4, true}, {48, false}};
    for (const Case& c : cases)
    {
        // Cleared for each case so that a message from an earlier one is not counted again.
        m_Console->Clear();
        m_Device->CopyTexture(rgba8, Texture(c.format));
        EXPECT_EQ(m_Console->Contains("can only copy between same texture format groups"), !c.copies) << c.format << m_Console->Text();
    }
    m_Console->Clear();
    // The destination is a good texture, so the message has to be about the source.
    m_Device->CopyTexture(TextureID{9999}, rgba8);
    EXPECT_TRUE(m_Console->Contains("Graphics.CopyTexture could not find source GL texture object."));
}

TEST_F(GfxDeviceGLESFrameTest, DeletingATextureClearsTheUnitsThatHoldIt)
{
    const TextureID texture = Texture(8);
    const GLuint name = GetGLTextureRecord(texture)->name;
    m_Device->GetTextureUnits().SetTexture(name, GL_TEXTURE_2D, 0, 0);
    // A second unit is used so that the test fails if only the first unit holding the texture were
    // cleared.
    m_Device->GetTextureUnits().SetTexture(name, GL_TEXTURE_2D, 3, 0);
    // The id also stays in m_Textures, so TearDown deletes it once more.
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(GetGLTextureRecord(texture), nullptr);
    EXPECT_EQ(m_Device->GetApi().GetBoundTexture(0), 0u);
    EXPECT_EQ(m_Device->GetApi().GetBoundTexture(3), 0u);
}

TEST_F(GfxDeviceGLESFrameTest, ATextureHeldOnUnitZeroBindsAgainAfterWorkThatUsedTheUnit)
{
    // Surface creation and uploads bind their own texture on unit 0; a texture the units already
    // held there must still reach the unit when it is set again, not leave the other one sampled.
    struct Case { const char* name; std::function<void()> work; };
    // The work runs through lambdas that capture the fixture, because both kinds of disturbance
    // use its helpers.
    const Case cases[] = {
        {"colour surface", [this] { Color(4); }},
        {"upload", [this] { Texture(8); }},
    };
    for (const Case& c : cases)
    {
        const TextureID texture = Texture(8);
        // Setting the sampling parameters leaves the texture bound on unit 0, which is the
        // starting point the next assertion confirms.
        m_Device->SetTextureParams(texture, GfxTextureSamplingParams());
        const GLuint name = GetGLTextureRecord(texture)->name;
        ASSERT_EQ(m_Device->GetApi().GetBoundTexture(0), name) << c.name;
        c.work();
        // If the work had not displaced the texture, the last check would hold even if SetTextures
        // did nothing.
        ASSERT_NE(m_Device->GetApi().GetBoundTexture(0), name) << c.name;
        GfxTextureParam param;
        param.textureIndex = 0;
        param.textureID = texture;
        m_Device->SetTextures(0, 1, &param);
        EXPECT_EQ(m_Device->GetApi().GetBoundTexture(0), name) << c.name;
    }
}

TEST_F(GfxDeviceGLESFrameTest, OutOfRangeTextureIdsAreReportedAndKeepNothing)
{
    // One above the limit is the smallest id that has to be refused.
    const TextureID outOfRange{NativeObjectTable::kMaxID + 1};
    const uint8_t pixels[16] = {};
    m_Device->UploadTexture2D(outOfRange, 2, pixels, sizeof(pixels), 2, 2, 8, 1, 0, 0);
    // Two messages are expected from the one upload, because the path for ids out of range makes
    // both a look-up and a store.
    EXPECT_TRUE(m_Console->Contains("Resource ID out of range in GetResource"));
    EXPECT_TRUE(m_Console->Contains("Resource ID out of range in UpdateResource"));
    // An unset id is inside the range check but gets no record either.
    EXPECT_EQ(m_Device->GetOrCreateTextureRecord(TextureID()), nullptr);
    // Nothing was stored for this id, so the call has nothing to delete and only has to return.
    m_Device->DeleteTexture(outOfRange);
}

TEST_F(GfxDeviceGLESFrameTest, ResolvesCheckTheirSurfaces)
{
    RenderSurfaceBase* depth = Depth(8);
    RenderSurfaceBase* color = Color(8);
    // The source is a depth surface, so the colour test fails before the destination's texture is
    // looked at.
    m_Device->ResolveColorSurface(depth, color);
    EXPECT_TRUE(m_Console->Contains("RenderTexture: Resolving non-color surfaces."));
    // With 4 samples this is a proper colour surface whose texture id has no GL texture behind it.
    // It passes the first test and is stopped by the second.
    RenderSurfaceBase* withoutTexture = Color(8, 4);
    m_Device->ResolveColorSurface(color, withoutTexture);
    EXPECT_TRUE(m_Console->Contains("RenderTexture: Resolving NULL buffers."));
}

TEST_F(GfxDeviceGLESFrameTest, ATriangleRendersIntoItsTargetAndThroughAMultisampleResolve)
{
    GpuProgramCreationParams params;
    std::unique_ptr<GlslGpuProgramGLES> program(static_cast<GlslGpuProgramGLES*>(
        CreateGpuProgramForRenderer(kGfxRendererOpenGLES3x, 4, GLESProgramBytes(kGLESFlatColorProgram), params)));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const float red[4] = {1, 0, 0, 1};

    GfxBufferDesc desc;
    desc.size = sizeof(kTriangle);
    // Each vertex is two floats, 8 bytes, so the 24 bytes of kTriangle make three vertices.
    desc.stride = 8;
    GfxBuffer* vertices = m_Device->CreateBuffer(desc);
    m_Device->InitializeBuffer(vertices, kTriangle, 0);
    VertexChannelsInfo layout;
    // Zeroing the layout leaves every channel but the first without components, so the position is
    // the only vertex input.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = {0, 0, 0, 2};
    const VertexStreamSource stream{vertices, 8, 0};
    DrawBuffersRange range;
    range.vertexCount = 3;

    DepthStateDesc always;
    always.depthFunc = 8;
    // All the state is set again for every draw. That is what lets the end of the test ask whether
    // the device drops calls that would change nothing.
    auto drawTriangle = [&] {
        m_Device->SetDepthState(m_Device->CreateDepthState(always));
        UseGLESProgramWithColor(*m_Device, *program, red);
        m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout));
    };

    RenderSurfaceBase* resolved = Color(64);
    struct Case { int32_t samples; };
    for (const Case c : {Case{1}, Case{4}})
    {
        // The single-sample case draws straight into the surface that later receives the resolve,
        // so both cases are read from the same place.
        RenderSurfaceBase* target = c.samples == 1 ? resolved : Color(64, c.samples);
        Target(target, Depth(64, c.samples));
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        drawTriangle();
        if (c.samples > 1)
        {
            m_Device->ResolveColorSurface(target, resolved);
            // Pixel reads the current target, and the multisampled one cannot be read directly, so
            // the resolved surface is made current first.
            Target(resolved, nullptr);
        }
        // The triangle covers the points where clip x + y is below 0. Pixel (4, 4) of 64 lies near
        // (-0.86, -0.86) and is inside; (60, 60) lies near (0.89, 0.89) and keeps the clear
        // colour.
        EXPECT_EQ(Pixel(4, 4), kRed) << c.samples;
        EXPECT_EQ(Pixel(60, 60), kBlue) << c.samples;
    }

    WrapStateCalls(m_Device->GetApi().gl);
    // This draw brings all state up to date after the target change and the reads. Only then is
    // the counter reset, so it sees nothing but the repeated draw.
    drawTriangle();
    StateCalls::count = 0;
    drawTriangle();
    EXPECT_EQ(StateCalls::count, 0);

    // The unique_ptr destroys the program when the test returns, so the device has to let go of it
    // before that.
    m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
    m_Device->DeleteBuffer(vertices);
}

TEST_F(GfxDeviceGLESFrameTest, UnsupportedBlockFormatsAreDecodedAndUploadedAsRgba32)
{
    // ETC2 RGB, linear graphics format 120, made unsupported for sampling.
    const uint32_t savedUsage = GetGraphicsCaps().formatUsage[120];
    GetGraphicsCaps().formatUsage[120] &= ~uint32_t(kFormatUsageSample);
    const TextureID texture = m_Device->CreateTextureID();
    m_Textures.push_back(texture);
    // One 4 x 4 block of ETC2 RGB takes 8 bytes, which is the entire texture here.
    const uint8_t block[8] = {0x80, 0x40, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00};
    ConsoleCapture console;
    m_Device->UploadTexture2D(texture, 2, block, sizeof(block), 4, 4, 120, 1, 0, 0);
    GetGraphicsCaps().formatUsage[120] = savedUsage;
    EXPECT_TRUE(console.Contains("WARNING: ETC2 texture format is not supported, decompressing texture\n"));
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    // The record holds the linear RGBA32 format and not 120, which shows that the decoded pixels
    // were uploaded.
    EXPECT_EQ(record->format, 8);
}

TEST_F(GfxDeviceGLESFrameTest, ReadsLandInTheImageAtTheirDestination)
{
    // Left half red, right half blue: read the 2 x 1 strip across the middle of row 1.
    RenderSurfaceBase* color = Color(4);
    Target(color, nullptr);
    ClearColor(0, 0, 1);
    // Clears respect the scissor, so the second one paints only columns 0 and 1 red and leaves 2
    // and 3 blue.
    m_Device->SetScissorRect(RectInt(0, 0, 2, 4));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    m_Device->DisableScissor();

    Image image(4, 3, kTexFormatRGBA32);
    const uint8_t grey[4] = {9, 9, 9, 9};
    // The filling is a value that neither clear produces, so a byte written outside the requested
    // rectangle shows up in the comparison.
    image.ClearImage(grey);
    // The source is columns 1 and 2 of row 1, one red and one blue. They land in columns 2 and 3
    // of image row 1, so source and destination offsets cannot be mixed up unnoticed.
    EXPECT_TRUE(m_Device->ReadPixels(image, 1, 1, 2, 1, 2, 1));
    const uint8_t expected[3][4][4] = {
        {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {{9, 9, 9, 9}, {9, 9, 9, 9}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}},
    };
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(image.GetRowPtr(row), expected[row], 16), 0) << row;

    // RGBA32 memory reads go the same way.
    uint8_t rgba[8] = {};
    // Row 0 has the same colours. The two texels must arrive side by side at the start of the
    // caller's memory.
    EXPECT_TRUE(m_Device->ReadScreenPixels(1, 0, 2, 1, rgba));
    const uint8_t strip[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(std::memcmp(rgba, strip, 8), 0);

    // A rectangle that does not fit the image is refused before GL writes anything.
    struct Case { int32_t width, height, destinationX, destinationY; };
    // Against the 4 x 3 image these fail one by one: 2 > 4 - 3 in width, 4 > 3 - 0 in height, a
    // negative column, and 1 > 3 - 3 in height.
    const Case misfits[] = {{2, 1, 3, 0}, {1, 4, 0, 0}, {1, 1, -1, 0}, {1, 1, 0, 3}};
    for (const Case& c : misfits)
    {
        m_Console->Clear();
        EXPECT_FALSE(m_Device->ReadPixels(image, 0, 0, c.width, c.height, c.destinationX, c.destinationY)) << c.destinationX;
        EXPECT_TRUE(m_Console->Contains("does not fit")) << m_Console->Text();
    }
    // A default reference has no pixels and is turned away by the first check.
    ImageReference empty;
    EXPECT_FALSE(m_Device->ReadPixels(empty, 0, 0, 1, 1, 0, 0));
}

TEST_F(GfxDeviceGLESFrameTest, AGrabOfATextureTargetFillsTheWholeDestinationAndLeavesTheCallersScissorAsItWas)
{
    // An 8 x 8 target, red in columns 0-3 and blue in 4-7; the grab takes the 4 x 4 square at
    // (2, 2), red in its left half and blue in its right.
    const uint32_t kGreen = 0x00FF00FFu;
    // Both states are tried because a grab that always left the scissor on, or always off, would
    // pass one of them.
    for (bool scissorOn : {true, false})
    {
        SCOPED_TRACE(scissorOn ? "scissor on" : "scissor off");
        RenderSurfaceBase* source = Color(8);
        RenderSurfaceBase* destination = Color(4);
        Target(destination, nullptr);
        // Black is neither of the source's colours, so a texel that the grab misses is noticed.
        ClearColor(0, 0, 0);
        Target(source, nullptr);
        ClearColor(0, 0, 1);
        m_Device->SetScissorRect(RectInt(0, 0, 4, 8));
        m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        // A box of one pixel would cut the grab down to almost nothing if it stayed in force
        // during the copy.
        m_Device->SetScissorRect(RectInt(0, 0, 1, 1));
        if (!scissorOn)
            m_Device->DisableScissor();

        m_Device->GrabIntoRenderTexture(destination, nullptr, 2, 2, 4, 4);

        const GLEntryPoints& gl = m_Device->GetApi().gl;
        // The same question goes to the device, to the API layer's cache and to GL itself. If the
        // cache and GL disagreed, later calls could be wrongly left out.
        EXPECT_EQ(m_Device->IsScissorEnabled(), scissorOn);
        EXPECT_EQ(m_Device->GetApi().IsEnabled(kGLScissorTest), scissorOn);
        EXPECT_EQ(reinterpret_cast<GLboolean (*)(GLenum)>(gl.glIsEnabled)(GL_SCISSOR_TEST) != 0, scissorOn);
        GLint box[4] = {}, viewport[4] = {};
        gl.glGetIntegerv(GL_SCISSOR_BOX, box);
        gl.glGetIntegerv(GL_VIEWPORT, viewport);
        // The box must come back even when the test is off, since the caller may switch the
        // scissor on again without setting it.
        EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 0, 1, 1}));
        // The viewport is that of the 8 x 8 source and not of the 4 x 4 destination.
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 8, 8}));
        // The next clear of the target is clipped as before the grab, or not at all.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        // With the scissor on, the green clear reaches only pixel (0, 0), so (1, 1) stays red and
        // (7, 7) stays blue. With it off, all three turn green.
        EXPECT_EQ(Pixel(0, 0), kGreen);
        EXPECT_EQ(Pixel(1, 1), scissorOn ? kRed : kGreen);
        EXPECT_EQ(Pixel(7, 7), scissorOn ? kBlue : kGreen);
        if (scissorOn)
            m_Device->DisableScissor();

        uint8_t texels[4 * 4 * 4] = {};
        // Left until last because reading texels binds another framebuffer, which would disturb
        // the checks on the current target.
        ReadTexels(GetGLTextureRecord(destination->textureID)->name, 0, 4, 4, texels);
        for (int32_t texel = 0; texel < 16; ++texel)
        {
            const uint8_t* rgba = texels + texel * 4;
            const uint32_t color = uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
            // Column c of the grab comes from source column c + 2. Columns 0 and 1 show source
            // columns 2 and 3, which are red; 2 and 3 show columns 4 and 5, which are blue.
            EXPECT_EQ(color, texel % 4 < 2 ? kRed : kBlue) << "texel " << texel % 4 << ", " << texel / 4;
        }
    }
}

namespace
{
// A plug-in that records what it was told and, when given pixels, hands them back at event 7.
struct TexturePlugin
{
    // Static because the device takes a plain function pointer, so the callback has no object to
    // store its findings in. Tests clear the list before each use.
    static inline std::vector<int32_t> events;
    static inline GfxTextureUpdateRecord seen{};
    static inline const uint8_t* pixels = nullptr;

    static void Callback(int32_t eventId, void* data)
    {
        events.push_back(eventId);
        GfxTextureUpdateRecord* record = static_cast<GfxTextureUpdateRecord*>(data);
        if (eventId == kGfxPluginTextureUpdateBegin)
        {
            // The record is copied before the pointer is set, so seen holds exactly what the
            // device passed in.
            seen = *record;
            record->textureData = const_cast<uint8_t*>(pixels);
        }
    }
};
}

TEST_F(GfxDeviceGLESFrameTest, PluginPixelsReplaceLevelZeroOfAKnownTexture)
{
    const TextureID texture = Texture(8);
    uint8_t pixels[4 * 4 * 4];
    // The largest value is 63 * 3 = 189, so no byte wraps around and all 64 differ. A shifted or
    // swapped row or channel would therefore be detected.
    for (size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = uint8_t(i * 3);
    TexturePlugin::events.clear();
    TexturePlugin::pixels = pixels;
    GfxTextureUpdateRecord record{};
    // Any pointer that is not null will do. It must be gone by the time the plug-in sees the
    // record.
    record.textureData = &record;
    record.textureID = texture.m_ID;
    m_Device->UpdateTextureFromPluginCallback(TexturePlugin::Callback, &record);

    // Begin is event 7 and end is event 8, each sent once and in that order.
    EXPECT_EQ(TexturePlugin::events, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(TexturePlugin::seen.textureData, nullptr);
    EXPECT_EQ(TexturePlugin::seen.format, 8u);
    EXPECT_EQ(TexturePlugin::seen.width, 4u);
    EXPECT_EQ(TexturePlugin::seen.height, 4u);
    // Four texels of 4 bytes each.
    EXPECT_EQ(TexturePlugin::seen.rowBytes, 16u);
    uint8_t texels[sizeof(pixels)] = {};
    ReadTexels(GetGLTextureRecord(texture)->name, 0, 4, 4, texels);
    EXPECT_EQ(std::memcmp(texels, pixels, sizeof(pixels)), 0);

    // Without pixels from the plug-in the texture keeps what it had.
    TexturePlugin::events.clear();
    TexturePlugin::pixels = nullptr;
    m_Device->UpdateTextureFromPluginCallback(TexturePlugin::Callback, &record);
    // Both events are still expected when the plug-in offers nothing.
    EXPECT_EQ(TexturePlugin::events, (std::vector<int32_t>{7, 8}));
    ReadTexels(GetGLTextureRecord(texture)->name, 0, 4, 4, texels);
    EXPECT_EQ(std::memcmp(texels, pixels, sizeof(pixels)), 0);
}

TEST_F(GfxDeviceGLESFrameTest, PluginUpdatesOfUnknownTexturesCallNothing)
{
    struct Case { uint32_t id; bool reported; };
    // An id that was created but never uploaded, the id 0, and one above the limit. None of them
    // has a record, and only the last is also an error worth logging.
    const Case cases[] = {{m_Device->CreateTextureID().m_ID, false}, {0, false}, {NativeObjectTable::kMaxID + 1, true}};
    for (const Case& c : cases)
    {
        TexturePlugin::events.clear();
        m_Console->Clear();
        GfxTextureUpdateRecord record{};
        record.textureID = c.id;
        m_Device->UpdateTextureFromPluginCallback(TexturePlugin::Callback, &record);
        EXPECT_TRUE(TexturePlugin::events.empty()) << c.id;
        EXPECT_EQ(m_Console->Contains("Resource ID out of range in GetResource"), c.reported) << c.id;
    }
}

namespace
{
// glDrawBuffers and glInvalidateFramebuffer calls seen through wrapped entry points.
struct TargetCalls
{
    // Works like StateCalls: the saved table lets the two wrappers below reach the real functions.
    static inline GLEntryPoints real;
    static inline int32_t invalidates = 0;
    static inline GLenum drawBuffer = 0;
};

void CountedDrawBuffers(GLsizei count, const GLenum* buffers)
{
    // The buffer is noted only for calls that name exactly one; other calls store 0, so they
    // cannot be mistaken for an eye's buffer.
    TargetCalls::drawBuffer = count == 1 ? buffers[0] : 0;
    TargetCalls::real.glDrawBuffers(count, buffers);
}

void CountedInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    ++TargetCalls::invalidates;
    // The table stores this entry as a generic function pointer, so it is cast back to its real
    // signature before the call.
    reinterpret_cast<void (*)(GLenum, GLsizei, const GLenum*)>(TargetCalls::real.glInvalidateFramebuffer)(target, count, attachments);
}
}

TEST_F(GfxDeviceGLESFrameTest, TheEndOfATargetDiscardsItWhereTheEndOfAFrameKeepsIt)
{
    Target(Color(4), Depth(4));
    // The clear binds the new target. A target that was only requested would give the discard
    // nothing to work on.
    ClearColor(0, 0, 1);
    GLEntryPoints& gl = m_Device->GetApi().gl;
    // Saved before the two entries are replaced, for the wrappers to forward to and for the table
    // to be restored from.
    TargetCalls::real = gl;
    gl.glInvalidateFramebuffer = reinterpret_cast<GLProc>(CountedInvalidateFramebuffer);
    gl.glDrawBuffers = CountedDrawBuffers;

    m_Device->EndFrame();
    EXPECT_EQ(TargetCalls::invalidates, 0);   // only the default framebuffer is discarded there
    m_Device->ResetBackBufferBinding(0);
    // One call is expected where the context can invalidate framebuffers. Without that ability the
    // discard is skipped and the count stays at 0.
    EXPECT_EQ(TargetCalls::invalidates, GetGraphicsCaps().gles.Has(kGLESFramebufferInvalidate) ? 1 : 0);

    for (int32_t eye : {0, 1})
    {
        m_Device->SetActiveBackBufferEye(eye);
        EXPECT_EQ(TargetCalls::drawBuffer, eye == 0 ? GLenum(GL_BACK_LEFT) : GLenum(GL_BACK_RIGHT));
    }
    // gl is a reference into the device, so this assignment puts the original functions back for
    // the clean-up that follows.
    gl = TargetCalls::real;
    // Without a stereo default framebuffer GL refuses those buffers; the refusal is not kept.
    while (gl.glGetError() != 0)
    {
    }
}

TEST_F(GfxDeviceGLESFrameTest, SparseTexturesAnswerOneByOneWithoutTheCapability)
{
    // With the capability the driver decides the tile size, so the fixed answer below would not
    // hold.
    if (GetGraphicsCaps().hasSparseTextures)
        GTEST_SKIP() << "the context has sparse textures";
    const TextureID texture = m_Device->CreateTextureID();
    // A tile of 1 x 1 packed as the device returns it, with the height in the upper half and the
    // width in the lower.
    EXPECT_EQ(m_Device->AllocateTextureStorage(texture, 256, 256, 8, 1), (uint64_t(1) << 32) | 1u);
    // Null data is allowed here, because the call returns without looking at it when the
    // capability is missing.
    m_Device->UploadTextureSubRegion(texture, 0, 0, 0, nullptr, 0, 0);
    // Neither call may leave a record behind for the id.
    EXPECT_EQ(GetGLTextureRecord(texture), nullptr);
}
