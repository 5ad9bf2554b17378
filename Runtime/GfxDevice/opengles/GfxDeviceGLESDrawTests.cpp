/*
 * Draws through the GLES device and checks the result three ways: pixels read back from a small
 * target, the device's own frame statistics, and counts of the GL calls made. The counts come from
 * wrapper functions written over entries of the device's GL function table; each bumps a static
 * counter and forwards to the saved original. The fixture's SetUp builds the colour program first
 * and installs the wrappers last, so building it is not counted. The counters are shared statics,
 * so a test sets them to zero just before the step it measures. Buffers made through the fixture
 * stay alive until its TearDown, which also detaches the program from the device before destroying
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestDevice.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// GL calls seen through wrapped entry points: draws apart from every other call.
struct Calls
{
    // Static because GL entry points are plain function pointers and carry no object to count in.
    // The values outlive a test, so WrapEntryPoints zeroes them for the next one.
    static inline int draws, others, waits;
    // The table as it stood before wrapping. The wrappers must call through this copy, since the
    // device's own table now leads back to them.
    static inline GLEntryPoints real;
};

// Each wrapper has the signature of the entry it replaces and passes its arguments on unchanged,
// so rendering and pixel readback still work while being counted.
void CountedUseProgram(GLuint program) { ++Calls::others; Calls::real.glUseProgram(program); }
void CountedBindBuffer(GLenum target, GLuint buffer) { ++Calls::others; Calls::real.glBindBuffer(target, buffer); }
void CountedBindFramebuffer(GLenum target, GLuint framebuffer) { ++Calls::others; Calls::real.glBindFramebuffer(target, framebuffer); }
void CountedEnable(GLenum capability) { ++Calls::others; Calls::real.glEnable(capability); }
void CountedDisable(GLenum capability) { ++Calls::others; Calls::real.glDisable(capability); }
// Counted under waits, not others, because glFinish blocks until the GPU is done. Together with
// glClientWaitSync it shows whether a buffer write stalled.
void CountedFinish() { ++Calls::waits; Calls::real.glFinish(); }
void CountedEnableAttrib(GLuint index) { ++Calls::others; Calls::real.glEnableVertexAttribArray(index); }
void CountedDisableAttrib(GLuint index) { ++Calls::others; Calls::real.glDisableVertexAttribArray(index); }
void CountedAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* offset)
{
    ++Calls::others;
    Calls::real.glVertexAttribPointer(index, size, type, normalized, stride, offset);
}
void CountedUniform4fv(GLint location, GLsizei count, const GLfloat* values) { ++Calls::others; Calls::real.glUniform4fv(location, count, values); }
void CountedBindBufferBase(GLenum target, GLuint index, GLuint buffer) { ++Calls::others; Calls::real.glBindBufferBase(target, index, buffer); }
void CountedDrawArrays(GLenum mode, GLint first, GLsizei count) { ++Calls::draws; Calls::real.glDrawArrays(mode, first, count); }
void CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) { ++Calls::draws; Calls::real.glDrawElements(mode, count, type, offset); }
void CountedDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint baseVertex)
{
    ++Calls::draws;
    Calls::real.glDrawElementsBaseVertex(mode, count, type, offset, baseVertex);
}
// The real result has to be returned, as the caller decides from it whether the fence was reached
// or the wait timed out.
GLenum CountedClientWaitSync(GLsync sync, GLbitfield flags, uint64_t timeout) { ++Calls::waits; return Calls::real.glClientWaitSync(sync, flags, timeout); }

void WrapEntryPoints(GLEntryPoints& gl)
{
    // The copy must come before the assignments below. Taken afterwards, it would hold the
    // wrappers themselves, and the first counted call would recurse without end.
    Calls::real = gl;
    Calls::draws = Calls::others = Calls::waits = 0;
    gl.glUseProgram = CountedUseProgram;
    gl.glBindBuffer = CountedBindBuffer;
    gl.glBindFramebuffer = CountedBindFramebuffer;
    gl.glEnable = CountedEnable;
    gl.glDisable = CountedDisable;
    gl.glEnableVertexAttribArray = CountedEnableAttrib;
    gl.glDisableVertexAttribArray = CountedDisableAttrib;
    gl.glVertexAttribPointer = CountedAttribPointer;
    gl.glUniform4fv = CountedUniform4fv;
    gl.glBindBufferBase = CountedBindBufferBase;
    gl.glDrawArrays = CountedDrawArrays;
    gl.glDrawElements = CountedDrawElements;
    gl.glDrawElementsBaseVertex = CountedDrawElementsBaseVertex;
    gl.glClientWaitSync = CountedClientWaitSync;
    // Entries not assigned here keep their original function and go uncounted.
    // glDrawArraysInstanced is one of them, so an instanced draw does not show in Calls::draws.
    gl.glFinish = CountedFinish;
}

// The layout shared by the tests: only channel 0 is filled, and the memset leaves the other
// channels at zero. Two floats make 8 bytes per vertex, the stride used for the vertex streams.
VertexChannelsInfo PositionLayout()
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = {0, 0, 0, 2};   // two floats
    return layout;
}

// Pixels are compared as packed values with red in the highest byte and alpha in the lowest:
// opaque red is FF 00 00 FF, opaque blue 00 00 FF FF.
const uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu;

class GfxDeviceGLESDrawTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        m_Program = std::make_unique<GlslGpuProgramGLES>(GLESProgramBytes(kGLESFlatColorProgram), m_Params);
        // A failed assertion leaves SetUp here, so the wrappers are not installed. GoogleTest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(m_Program->IsSupported());
        WrapEntryPoints(m_Device->GetApi().gl);
    }

    void TearDown() override
    {
        // Buffers are deleted through the device, so this has to happen before the base class
        // tears down.
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        // Clears the device's current program before m_Program is destroyed, so the device is not
        // left using a deleted object.
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        m_Program.reset();
        GfxDeviceGLESTest::TearDown();
    }

    // The red program, its colour from a property sheet.
    void UseRedProgram()
    {
        const float red[4] = {1, 0, 0, 1};
        UseGLESProgramWithColor(*m_Device, *m_Program, red);
    }

    // Creates a buffer that the fixture owns: it is recorded in m_Buffers and deleted in TearDown,
    // so a test must not delete it itself. Data may be null when the contents are written later.
    GfxBuffer* MakeBuffer(int32_t target, const void* data, uint32_t size, uint32_t mode = 0)
    {
        GfxBufferDesc desc;
        desc.target = target;
        desc.size = size;
        // Indices are uint16_t, 2 bytes each; vertices are two floats, 8 bytes each.
        desc.stride = target == GfxBufferDesc::kTargetIndex ? 2 : 8;
        desc.mode = mode;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->InitializeBuffer(buffer, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // An 8 x 8 colour and depth target cleared to blue.
    void BlueTarget()
    {
        Target(MakeSurface(true, 8), MakeSurface(false, 8));
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        DepthStateDesc always;
        always.depthFunc = 8;
        m_Device->SetDepthState(m_Device->CreateDepthState(always));
    }

    // Draws three vertices without an index buffer. The topology is left at the default of
    // DrawBuffersRange, and the program and target must have been set before.
    void DrawTriangle(GfxBuffer* vertices)
    {
        const VertexStreamSource stream{vertices, 8, 0};
        DrawBuffersRange range;
        range.vertexCount = 3;
        m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(PositionLayout()));
    }

    GpuProgramCreationParams m_Params;
    std::unique_ptr<GlslGpuProgramGLES> m_Program;
    std::vector<GfxBuffer*> m_Buffers;
};

// The lower-left half of clip space, clockwise: the device's front faces.
const float kTriangle[6] = {-1, -1, -1, 1, 1, -1};
}

TEST_F(GfxDeviceGLESDrawTest, ATriangleDrawsInTheProgramsColourAndARepeatMakesNoStateCall)
{
    BlueTarget();
    UseRedProgram();
    GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, kTriangle, sizeof(kTriangle));
    DrawTriangle(vertices);
    // On 8 pixels, the centre of pixel 1 lies at 1.5 / 8 * 2 - 1 = -0.625 in clip space and that
    // of pixel 6 at 0.625. The triangle covers x + y < 0, so (1, 1) is inside and (6, 6) keeps the
    // clear colour.
    EXPECT_EQ(ReadPixel(1, 1), kRed);
    EXPECT_EQ(ReadPixel(6, 6), kBlue);

    // Reset after the readback, so only the second draw is measured. It must find the program,
    // buffers and attributes already as it needs them.
    Calls::draws = Calls::others = 0;
    DrawTriangle(vertices);
    EXPECT_EQ(Calls::draws, 1);
    EXPECT_EQ(Calls::others, 0);
}

TEST_F(GfxDeviceGLESDrawTest, DrawStatisticsCountPrimitivesByTopology)
{
    UseRedProgram();
    const uint16_t indices[8] = {0, 1, 2, 0, 2, 1, 0, 1};
    GfxBuffer* indexBuffer = MakeBuffer(GfxBufferDesc::kTargetIndex, indices, sizeof(indices));
    GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, kTriangle, sizeof(kTriangle));
    const VertexStreamSource stream{vertices, 8, 0};
    VertexDeclaration* layout = m_Device->GetVertexDeclaration(PositionLayout());

    struct Case { int32_t topology; int32_t indexCount; int32_t vertexCount; uint64_t primitives; };
    // Seven quad indices give 7 / 4 = 1 whole quad, counted as two triangles, and the three left
    // over are dropped. A strip of two vertices gives 0, not a negative or wrapped count. Three
    // line strip vertices give two segments, and topology 6 gives none.
    const Case cases[] = {
        {kPrimitiveQuads, 7, 3, 2},
        {kPrimitiveTriangleStrip, 0, 2, 0},
        {kPrimitiveTriangles, 6, 3, 2},
        {kPrimitiveLineStrip, 0, 3, 2},
        {6, 0, 3, 0},
    };
    for (const Case& c : cases)
    {
        // Held by value, so the draw below cannot change the figures it is compared with.
        const GfxDeviceStats before = m_Device->GetFrameStats();
        DrawBuffersRange range;
        range.topology = c.topology;
        range.indexCount = c.indexCount;
        range.vertexCount = c.vertexCount;
        // An index count of 0 selects the draw without indices, where primitives are derived from
        // the vertex count instead.
        m_Device->DrawBuffers(c.indexCount > 0 ? indexBuffer : nullptr, 2, &stream, 1, &range, 1, layout);
        const GfxDeviceStats& after = m_Device->GetFrameStats();
        EXPECT_EQ(after.primitives - before.primitives, c.primitives) << c.topology;
        // The triangle statistic follows the primitive count even for lines: the line strip case
        // expects 2 here as well.
        EXPECT_EQ(after.triangles - before.triangles, c.primitives) << c.topology;
        EXPECT_EQ(after.vertices - before.vertices, uint64_t(c.vertexCount)) << c.topology;
        // The draw and batch are counted even when the range yields no primitive, as in the cases
        // that expect 0.
        EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
        EXPECT_EQ(after.batches - before.batches, 1u);
    }
}

TEST_F(GfxDeviceGLESDrawTest, DrawsWithoutLayoutArgumentsOrProgramIssueNothing)
{
    GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, kTriangle, sizeof(kTriangle));
    const VertexStreamSource stream{vertices, 8, 0};
    DrawBuffersRange range;
    range.vertexCount = 3;
    VertexDeclaration* layout = m_Device->GetVertexDeclaration(PositionLayout());

    // No program has been set yet.
    m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, layout);
    UseRedProgram();
    // Zeroed after the program is set, since setting it may itself call GL. From here on the
    // counters must stay at zero.
    Calls::draws = Calls::others = 0;
    const uint32_t drawCalls = m_Device->GetFrameStats().drawCalls;
    // Program, stream and range are valid here, so the null layout alone has to stop the draw.
    m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, nullptr);
    m_Device->DrawBuffersIndirect(nullptr, &stream, 1, layout, kPrimitiveTriangles, 0, 0);
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 77, 0);
    EXPECT_EQ(Calls::draws, 0);
    EXPECT_EQ(Calls::others, 0);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, drawCalls);

    // A program that failed to build leaves the draws skipped.
    GpuProgramCreationParams params;
    // The vertex stage assigns an undeclared identifier, so it cannot compile. The program gets
    // its own parameters, leaving those of the fixture's working program alone.
    GlslGpuProgramGLES broken(GLESProgramBytes("#ifdef VERTEX\nvoid main() { gl_Position = nothing; }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n"), params);
    ASSERT_FALSE(broken.IsSupported());
    m_Device->SetShadersThreadable(&broken, params.parameters, nullptr);
    m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, layout);
    EXPECT_EQ(Calls::draws, 0);
    // Setting an unsupported program leaves the device with no current program, the same state as
    // before the first one was set.
    EXPECT_EQ(m_Device->GetCurrentProgram(), nullptr);
}

TEST_F(GfxDeviceGLESDrawTest, BufferWritesReachGLAndInFlightStorageIsReplacedNotWaitedOn)
{
    UseRedProgram();
    BlueTarget();
    // Dynamic (1) and stream (2) buffers are written through mapped GL memory.
    struct Case { uint32_t mode; };
    for (const Case c : {Case{1}, Case{2}})
    {
        GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, nullptr, sizeof(kTriangle), c.mode);
        void* memory = m_Device->BeginBufferWrite(vertices, 0, 0);
        ASSERT_NE(memory, nullptr) << c.mode;
        std::memcpy(memory, kTriangle, sizeof(kTriangle));
        m_Device->EndBufferWrite(vertices, sizeof(kTriangle));
        // Taken after the first write and before the draw, so it names the storage that the draw
        // will read.
        const uint32_t first = static_cast<BufferGLES*>(vertices)->GetGLName();

        DrawTriangle(vertices);
        EXPECT_EQ(ReadPixel(1, 1), kRed) << c.mode;

        // The draw left the storage in flight: the next write goes elsewhere, without a wait.
        Calls::waits = 0;
        const uint32_t uploads = m_Device->GetBufferUploads(0).count;
        memory = m_Device->BeginBufferWrite(vertices, 0, 0);
        ASSERT_NE(memory, nullptr);
        std::memcpy(memory, kTriangle, sizeof(kTriangle));
        m_Device->EndBufferWrite(vertices, sizeof(kTriangle));
        // A changed GL name shows that the buffer object kept its identity while its storage was
        // swapped. Code that holds a GL name across a write may therefore hold an outdated one.
        EXPECT_NE(static_cast<BufferGLES*>(vertices)->GetGLName(), first) << c.mode;
        EXPECT_EQ(Calls::waits, 0);
        EXPECT_EQ(m_Device->GetBufferUploads(0).count, uploads + 1);
    }
}

TEST_F(GfxDeviceGLESDrawTest, DynamicGeometryDrawsABatchOfQuadsFromItsOwnBuffers)
{
    BlueTarget();
    UseRedProgram();
    DynamicVBO* dynamic = m_Device->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);

    // Two clockwise quads in the lower-left and upper-right quarters.
    const float quads[16] = {-1, -1, -1, 0, 0, 0, 0, -1,   0, 0, 0, 1, 1, 1, 1, 0};
    DynamicVBOChunkHandle handle;
    // Room for 8 vertices of 8 bytes, which is the 64 bytes copied below. The order matters: the
    // memory is filled while the chunk is held, then released with the count really written, and
    // only then drawn.
    ASSERT_TRUE(dynamic->GetChunk(8, 8, 2, 0, kPrimitiveQuads, &handle));
    std::memcpy(handle.vbPtr, quads, sizeof(quads));
    dynamic->ReleaseChunk(handle, 8, 0);
    dynamic->DrawChunk(handle, m_Device->GetVertexDeclaration(PositionLayout()), nullptr, 0);

    EXPECT_EQ(ReadPixel(1, 1), kRed);
    EXPECT_EQ(ReadPixel(6, 6), kRed);
    // The two quarters without a quad must stay blue. Red here would mean the generated indices
    // joined corners of different quads.
    EXPECT_EQ(ReadPixel(6, 1), kBlue);
    EXPECT_EQ(ReadPixel(1, 6), kBlue);
    // Mode 1: the chunk's vertices and its generated triangle indices have buffers of their own.
    const GenericDynamicVBO* generic = static_cast<const GenericDynamicVBO*>(dynamic);
    EXPECT_EQ(generic->GetVertexBufferCount(), 1u);
    EXPECT_EQ(generic->GetIndexBufferCount(), 1u);
    // The device releases the dynamic geometry, and its buffers, when it is destroyed.
}

TEST_F(GfxDeviceGLESDrawTest, EqualLayoutsShareOneDeclaration)
{
    VertexChannelsInfo other = PositionLayout();
    other.channels[4] = {0, 8, 0, 2};
    VertexDeclaration* position = m_Device->GetVertexDeclaration(PositionLayout());
    // The layout is built anew for each call, so the match is by content, not by address. Callers
    // share the returned declaration and must not treat it as their own.
    EXPECT_EQ(m_Device->GetVertexDeclaration(PositionLayout()), position);
    EXPECT_NE(m_Device->GetVertexDeclaration(other), position);
    EXPECT_EQ(static_cast<VertexDeclarationGLES*>(position)->GetChannels(), PositionLayout());
}

TEST_F(GfxDeviceGLESDrawTest, TexturesBindByIdAndUnknownIdsBindNothing)
{
    const TextureID texture = GetTextureIDPool().Create();
    GfxTextureSamplingParams sampling;
    sampling.filter = 0;
    // This gives the fresh id its GL texture: the record looked up next must exist and carry a
    // name other than 0.
    m_Device->SetTextureParams(texture, sampling);
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->name, 0u);
    EXPECT_EQ(m_Device->GetNativeTexturePointer(texture), reinterpret_cast<void*>(uintptr_t(record->name)));

    struct Case { TextureID id; int32_t unit; GLuint bound; };
    // The first two cases use the same unit on purpose: id 0 must clear the texture just bound to
    // unit 3, not merely leave an empty unit empty.
    const Case cases[] = {
        {texture, 3, record->name},
        {TextureID{0}, 3, 0},
        {TextureID{0x100000}, 4, 0},   // past the id table: reported there, the unit gets no texture
    };
    for (const Case& c : cases)
    {
        GfxTextureParam param;
        param.textureIndex = c.unit;
        param.textureID = c.id;
        m_Device->SetTextures(0, 1, &param);
        EXPECT_EQ(m_Device->GetApi().GetBoundTexture(c.unit), c.bound) << c.id.m_ID;
    }
    // The GL texture goes first, while the id still belongs to this test. Once freed, the pool may
    // hand the id out again.
    DeleteGLTexture(m_Device->GetApi(), texture);
    GetTextureIDPool().Free(texture);
}

TEST_F(GfxDeviceGLESDrawTest, NativeBufferPointersAreGLNames)
{
    GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, kTriangle, sizeof(kTriangle));
    const GLuint name = static_cast<BufferGLES*>(vertices)->GetGLName();
    EXPECT_NE(name, 0u);
    // The returned pointer is the GL name widened to pointer size, not an address, so it must not
    // be dereferenced.
    EXPECT_EQ(m_Device->GetNativeBufferPointer(vertices), reinterpret_cast<void*>(uintptr_t(name)));
    EXPECT_EQ(m_Device->GetNativeBufferPointer(nullptr), nullptr);
}

namespace
{
// A hook of its own for the instanced draw, which records the instance count rather than the
// number of calls. The pointer stays null until the stereo test fills it in, so the wrapper must
// not be installed before that.
struct InstancedCalls
{
    static inline GLsizei lastInstances = 0;
    static inline void (*real)(GLenum, GLint, GLsizei, GLsizei) = nullptr;
};

void CountedDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    InstancedCalls::lastInstances = instances;
    InstancedCalls::real(mode, first, count, instances);
}
}

TEST_F(GfxDeviceGLESDrawTest, TheStereoDrawDoublesInstancesButCountsThemOnce)
{
    BlueTarget();
    UseRedProgram();
    GfxBuffer* vertices = MakeBuffer(GfxBufferDesc::kTargetVertex, kTriangle, sizeof(kTriangle));
    GLEntryPoints& gl = m_Device->GetApi().gl;
    InstancedCalls::real = gl.glDrawArraysInstanced;
    gl.glDrawArraysInstanced = CountedDrawArraysInstanced;

    const VertexStreamSource stream{vertices, 8, 0};
    DrawBuffersRange range;
    range.vertexCount = 3;
    VertexDeclaration* layout = m_Device->GetVertexDeclaration(PositionLayout());
    ISinglePassStereoImpl& stereo = *m_Device;
    // DrawBuffersImpl is called directly below, without going through DrawBuffers, so the test
    // prepares the device state for the draw itself.
    m_Device->BeforeDrawCall();
    const GfxDeviceStats before = m_Device->GetFrameStats();
    stereo.DrawBuffersImpl(nullptr, &stream, 1, &range, 1, layout, 3, true);
    // One triangle is submitted as two instances, yet the statistics grow by one triangle, not
    // two.
    EXPECT_EQ(InstancedCalls::lastInstances, 2);
    EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 1u);

    Calls::draws = 0;
    // With the flag false the same range goes through the ordinary draw call, which is why
    // Calls::draws sees this one and not the instanced draw above.
    stereo.DrawBuffersImpl(nullptr, &stream, 1, &range, 1, layout, 3, false);
    EXPECT_EQ(Calls::draws, 1);
    stereo.DrawBuffersImpl(nullptr, &stream, 1, &range, 1, nullptr, 3, false);
    // Still 1: the null layout stopped the last draw.
    EXPECT_EQ(Calls::draws, 1);
    gl.glDrawArraysInstanced = InstancedCalls::real;
}
