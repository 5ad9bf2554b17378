/*
 * Exercises the compute side of the OpenGL ES device: memory barriers, dispatches, constant and
 * append buffers, uniforms, reflection and skinning poses. Small GLSL kernels write a result into
 * a storage buffer, and the tests read it back through GetComputeBufferData and compare plain
 * numbers. Where a test must see GL calls rather than results, it swaps a pointer in the device's
 * entry point table for a counting wrapper that forwards to the real function. Kernels made
 * through the fixture's Program are destroyed in TearDown, before the base fixture finishes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ComputeKernelParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// glMemoryBarrier calls seen through the wrapped entry point.
struct BarrierCalls
{
    // The function that was in the table before the swap. It has to be set before the wrapper
    // runs, because the wrapper forwards through it.
    static inline GLProc real = nullptr;
    static inline int32_t count = 0;
    static inline GLbitfield lastBits = 0;
};

// Takes the place of glMemoryBarrier in the entry point table. A plain function has no object to
// keep state in, so the totals live in the statics of BarrierCalls. Forwarding keeps the barrier
// real, so data read back later still shows the GPU's writes.
void CountedMemoryBarrier(GLbitfield bits)
{
    ++BarrierCalls::count;
    BarrierCalls::lastBits = bits;
    reinterpret_cast<void (*)(GLbitfield)>(BarrierCalls::real)(bits);
}

// Writes 42, which a buffer filled with zeros can't show unless the kernel ran.
const char kWriteValue[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(std430, binding = 0) buffer Data { uint value[]; };\n"
    "void main() { value[0] = 42u; }\n";

// Each invocation adds one. With a local size of 1, a dispatch of 3 groups adds 3.
const char kCountUp[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(binding = 0, offset = 0) uniform atomic_uint counter;\n"
    "void main() { atomicCounterIncrement(counter); }\n";

// Fetches texel 1 rather than 0, so a view that ignores the index gives a different number. The
// float is stored as raw bits because the output is an array of uint.
const char kReadTextureBuffer[] =
    "#version 310 es\n"
    "#extension GL_EXT_texture_buffer : require\n"
    "layout(local_size_x = 1) in;\n"
    "layout(binding = 2) uniform highp samplerBuffer source;\n"
    "layout(std430, binding = 0) buffer Data { uint value[]; };\n"
    "void main() { value[0] = floatBitsToUint(texelFetch(source, 1).r); }\n";

// GLSL matrices are column-major, so matrices[1][3].x is column 3, row 0 of the second matrix:
// float 16 + 12 = 28 of the uploaded array.
const char kReadMatrix[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(location = 0) uniform mat4 matrices[2];\n"
    "layout(std430, binding = 0) buffer Data { uint value[]; };\n"
    "void main() { value[0] = floatBitsToUint(matrices[1][3].x); }\n";

// glProgramUniformMatrix4fv calls seen through the wrapped entry point.
struct MatrixUniformCalls
{
    static inline GLProc real = nullptr;
    static inline int32_t count = 0;
    static inline GLsizei lastCount = 0;
};

// Records how many matrices the call carries, then forwards it, so the uniform reaches the program
// and a later dispatch can read it.
void CountedProgramUniformMatrix4fv(GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    ++MatrixUniformCalls::count;
    MatrixUniformCalls::lastCount = count;
    reinterpret_cast<void (*)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*)>(MatrixUniformCalls::real)(program, location, count, transpose, values);
}

// A kernel's resource table of storage buffers only.
ComputeResourceBindings BufferBindings(int32_t count, const ComputeBufferHandle* handles, const int32_t* units, const int32_t* counters)
{
    // Zeroed first, so the resource kinds not set below stay empty. The table keeps pointers, not
    // copies: the arrays must hold count entries and outlive its use.
    ComputeResourceBindings bindings = {};
    bindings.bufferCount = count;
    bindings.bufferHandles = handles;
    bindings.bufferUnits = units;
    bindings.bufferCounterUnits = counters;
    return bindings;
}

// Puts a buffer id into the pointer-sized handle type. The result is not an address and must not
// be dereferenced.
ComputeBufferHandle HandleOf(uint32_t bufferID)
{
    return reinterpret_cast<ComputeBufferHandle>(uintptr_t(bufferID));
}
}

class GfxDeviceGLESComputeTest : public GfxDeviceGLESFixture
{
protected:
    // OpenGL ES 3.1: the shell's API code 4.
    void SetUp() override { Create(4); }

    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Taken by reference because DestroyComputeProgram sets the handle it is given to
            // null.
            for (ComputeProgramHandle& program : m_Programs)
                m_Device->DestroyComputeProgram(program);
        }
        GfxDeviceGLESFixture::TearDown();
    }

    // Compiles a kernel and leaves its destruction to TearDown, so a test must not destroy the
    // returned handle itself: the copy in m_Programs would not become null. The check is an EXPECT
    // because ASSERT needs a function returning void; after a failed compile the caller still gets
    // null.
    ComputeProgramHandle Program(const char* source)
    {
        ComputeProgramHandle program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), std::strlen(source), "test");
        EXPECT_NE(program, nullptr) << m_Console->Text();
        m_Programs.push_back(program);
        return program;
    }

    // A random-write buffer of 16 bytes under the id; flags as GfxBufferDesc's.
    GfxBuffer* ComputeBuffer(uint32_t bufferID, uint32_t flags, const void* data)
    {
        // Sixteen bytes at a stride of 4 make four words, which matches the four-element arrays
        // the tests pass as data.
        GfxBufferDesc desc;
        desc.size = 16;
        desc.stride = 4;
        desc.flags = flags;
        desc.bufferID = bufferID;
        return DeviceBuffer(desc, data);
    }

    // The offset is in bytes: FirstWord(counts, 4) returns the second word.
    uint32_t FirstWord(GfxBuffer* buffer, size_t offset = 0)
    {
        // A marker value, so a read that leaves it untouched fails the comparison instead of
        // passing as zero.
        uint32_t value = 0xDEADBEEF;
        m_Device->GetComputeBufferData(buffer, &value, 4, offset);
        return value;
    }

    std::vector<ComputeProgramHandle> m_Programs;

    // Call this once per device. A second call would save the wrapper as the real function, and it
    // would then call itself without end. Barriers issued earlier are not counted, so a test can
    // do its setup first.
    void CountBarriers()
    {
        GLEntryPoints& gl = m_Device->GetApi().gl;
        BarrierCalls::real = gl.glMemoryBarrier;
        gl.glMemoryBarrier = reinterpret_cast<GLProc>(CountedMemoryBarrier);
        // lastBits is not reset, so it means something only after count has risen.
        BarrierCalls::count = 0;
    }
};

TEST_F(GfxDeviceGLESComputeTest, RandomWriteTargetsTakeIndicesZeroToSeven)
{
    // The nearest index outside the range on each side.
    for (int32_t index : {8, -1})
    {
        m_Console->Clear();
        m_Device->SetRandomWriteTargetTexture(index, TextureID{1});
        EXPECT_TRUE(m_Console->Contains("Random write target index out of bounds")) << index;
        EXPECT_EQ(m_Device->GetRandomWriteHighestIndex(), -1);
        EXPECT_FALSE(m_Device->HasRandomWriteTargets());
    }
    // One target at index 2 makes the highest index 2 although 0 and 1 are empty. Clearing returns
    // it to -1, the value for no targets.
    m_Device->SetRandomWriteTargetTexture(2, TextureID{1});
    EXPECT_EQ(m_Device->GetRandomWriteHighestIndex(), 2);
    m_Device->ClearRandomWriteTargets();
    EXPECT_EQ(m_Device->GetRandomWriteHighestIndex(), -1);
}

TEST_F(GfxDeviceGLESComputeTest, ABarrierKindIsIssuedOnlyForWritesAfterItsLastIssue)
{
    CountBarriers();
    // What an operation writes is stamped counter + 1; its flush moves the counter there.
    const uint64_t written = m_Device->GetBarrierCounter() + 1;
    // Moves the counter up to the stamp without a GL call, so the single call counted below comes
    // from EnsureMemoryBarrier.
    m_Device->FlushPendingBarriers();
    m_Device->EnsureMemoryBarrier(written, 9);
    // The same stamp again: the call before has covered it, so the count stays at 1.
    m_Device->EnsureMemoryBarrier(written, 9);
    EXPECT_EQ(BarrierCalls::count, 1);
    EXPECT_EQ(BarrierCalls::lastBits, GLbitfield(GL_FRAMEBUFFER_BARRIER_BIT));

    // Pending kinds outside the next operation's mask wait for an operation that needs them.
    m_Device->AddPendingBarriers(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    // 0x382C contains 0x2000, the storage bit, but not 0x200, the buffer update bit. The flush
    // issues the first and leaves the second pending.
    m_Device->SetNextOperationBarrierMask(0x382C);
    m_Device->FlushPendingBarriers();
    EXPECT_EQ(BarrierCalls::count, 2);
    EXPECT_EQ(BarrierCalls::lastBits, GLbitfield(GL_SHADER_STORAGE_BARRIER_BIT));
    EXPECT_EQ(m_Device->GetPendingBarriers(), GLbitfield(GL_BUFFER_UPDATE_BARRIER_BIT));
}

TEST_F(GfxDeviceGLESComputeTest, ADrawAfterADispatchWaitsForItsStorageWritesOnce)
{
    // sizeof includes the terminating zero, so one is taken off to get the source length. The
    // handle stays out of m_Programs because this test destroys it itself.
    ComputeProgramHandle program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kWriteValue), sizeof(kWriteValue) - 1, "write");
    ASSERT_NE(program, nullptr) << m_Console->Text();

    GfxBufferDesc desc;
    desc.size = 16;
    desc.stride = 4;
    desc.flags = 0x4;
    desc.bufferID = 5;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    const uint32_t zeros[4] = {};
    // Puts the buffer in the id map, which the lookup of id 5 below relies on.
    m_Device->InitializeBuffer(buffer, zeros, 0);
    BufferGLES* glBuffer = m_Device->FindBufferById(5);
    ASSERT_NE(glBuffer, nullptr);

    CountBarriers();
    m_Device->SetRandomWriteTargetBuffer(0, 5);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->ClearRandomWriteTargets();
    // The dispatch has not needed a barrier of its own; the wait is left to the first operation
    // that uses the written data.
    EXPECT_EQ(BarrierCalls::count, 0);

    RenderSurfaceBase* color = Color(4);
    Target(color, nullptr);
    GpuProgramCreationParams params;
    GlslGpuProgramGLES drawProgram(GLESProgramBytes(kGLESFlatColorProgram), params);
    const float black[4] = {0, 0, 0, 1};
    UseGLESProgramWithColor(*m_Device, drawProgram, black);
    // Both draws read the same data. The first needs the barrier and the second finds it already
    // issued, so the total is 1.
    for (int32_t draw = 0; draw < 2; ++draw)
    {
        // The draw's program reads the buffer at binding 0.
        m_Device->BindRandomWriteBuffer(glBuffer, 0, -1, true, false);
        m_Device->DrawNullGeometry(5, 1, 1);
    }
    EXPECT_EQ(BarrierCalls::count, 1);
    EXPECT_NE(BarrierCalls::lastBits & GL_SHADER_STORAGE_BARRIER_BIT, 0u);

    // Reading back waits for the dispatch's writes.
    uint32_t value = 0;
    m_Device->GetComputeBufferData(buffer, &value, 4, 0);
    EXPECT_EQ(value, 42u);

    // drawProgram is a local and goes away at the end of this test, while the device lives on
    // until TearDown, so the current shaders are cleared first.
    m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
    m_Device->DeleteBuffer(buffer);
    m_Device->DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}

TEST_F(GfxDeviceGLESComputeTest, AComputeProgramThatFailsToCompileIsNull)
{
    // undefined() is declared nowhere, so compilation has to fail.
    const char broken[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undefined(); }\n";
    EXPECT_EQ(m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(broken), sizeof(broken) - 1, "broken"), nullptr);
}

TEST_F(GfxDeviceGLESComputeTest, KernelConstantBuffersUploadWhenDirtyAndBindAtTheirPoints)
{
    const uint32_t sizes[2] = {16, 32};
    ComputeBufferHandle buffers[2] = {};
    m_Device->CreateComputeConstantBuffers(2, sizes, buffers);
    ASSERT_NE(buffers[0], nullptr);
    ASSERT_NE(buffers[1], nullptr);
    EXPECT_NE(buffers[0], buffers[1]);

    // Both buffers are filled from one block of 12 floats, 48 bytes: 16 at offset 0 for the first
    // and 32 at offset 16 for the second. data[4] sits at byte 16, so it is the second buffer's
    // first float.
    float data[12] = {};
    data[0] = 1.5f;
    data[4] = 2.5f;
    const uint32_t offsets[2] = {0, 16};
    // The first buffer goes to point 3. The -1 gives the second one no bind point, and point 0 is
    // checked below to be still empty.
    const int32_t bindPoints[2] = {3, -1};
    // Mask 0x3 has bits 0 and 1 set, one for each buffer.
    m_Device->UpdateComputeConstantBuffers(2, buffers, 0x3, data, sizes, offsets, bindPoints);
    GLApiLayer& layer = m_Device->GetApi();
    const GLuint bound = layer.GetBoundIndexedBuffer(0, 3);
    EXPECT_NE(bound, 0u);
    EXPECT_EQ(layer.GetBoundIndexedBuffer(0, 0), 0u);

    // Destruction nulls the caller's handles, so the update that follows receives two null ones.
    m_Device->DestroyComputeConstantBuffers(2, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_EQ(buffers[1], nullptr);
    // Unknown handles are skipped.
    m_Device->UpdateComputeConstantBuffers(2, buffers, 0x3, data, sizes, offsets, bindPoints);
}

TEST_F(GfxDeviceGLESComputeTest, AnAppendCounterMovesThroughTheSharedCounterBuffer)
{
    ComputeProgramHandle program = Program(kCountUp);
    const uint32_t zeros[4] = {};
    GfxBuffer* first = ComputeBuffer(5, GfxBufferDesc::kFlagAppend, zeros);
    GfxBuffer* second = ComputeBuffer(6, GfxBufferDesc::kFlagAppend, zeros);
    GfxBuffer* counts = ComputeBuffer(7, 0x4, zeros);
    // Starting from 5 shows that the kernel continues the count instead of restarting it: 5 + 3
    // groups = 8.
    m_Device->SetComputeBufferCounterValue(first, 5);

    // Counter binding 0, slot at byte 0 of the shared buffer.
    const ComputeBufferHandle handles[2] = {HandleOf(5), HandleOf(6)};
    const int32_t units[1] = {0x7FFFFFFF};
    const int32_t counters[1] = {0};
    m_Device->UpdateComputeResources(BufferBindings(1, &handles[0], units, counters));
    EXPECT_EQ(m_Device->GetCounterSlotOwner(0), m_Device->FindBufferById(5));
    m_Device->DispatchComputeProgram(program, 3, 1, 1);
    // Byte 4 rather than 0, to show that the destination offset is used.
    m_Device->CopyComputeBufferCount(first, counts, 4);
    EXPECT_EQ(FirstWord(counts, 4), 8u);

    // The second buffer takes the slot; the first one's count goes back to its own buffer.
    m_Device->SetComputeBufferCounterValue(second, 20);
    m_Device->UpdateComputeResources(BufferBindings(1, &handles[1], units, counters));
    EXPECT_EQ(m_Device->GetCounterSlotOwner(0), m_Device->FindBufferById(6));
    // One group takes the second count from 20 to 21, while the first stays at 8 although its slot
    // now belongs to another buffer.
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->CopyComputeBufferCount(first, counts, 0);
    m_Device->CopyComputeBufferCount(second, counts, 8);
    EXPECT_EQ(FirstWord(counts, 0), 8u);
    EXPECT_EQ(FirstWord(counts, 8), 21u);

    // A count copied past the destination's end is refused.
    m_Console->Clear();
    // A count takes 4 bytes, and 14 + 4 = 18 exceeds the destination's 16.
    m_Device->CopyComputeBufferCount(first, counts, 14);
    EXPECT_TRUE(m_Console->Contains("past the end"));

    // A deleted owner frees its slot.
    DeleteDeviceBuffer(second);
    EXPECT_EQ(m_Device->GetCounterSlotOwner(0), nullptr);
}

TEST_F(GfxDeviceGLESComputeTest, ABufferBoundAsATextureBufferIsSampledThroughItsView)
{
    ComputeProgramHandle program = Program(kReadTextureBuffer);
    const float source[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    const uint32_t zeros[4] = {};
    ComputeBuffer(5, 0x4, source);
    GfxBuffer* output = ComputeBuffer(6, 0x4, zeros);

    const ComputeBufferHandle handles[2] = {HandleOf(5), HandleOf(6)};
    // The top bit marks a texture buffer and the low bits give its unit, so 0x80000002 is unit 2,
    // the binding of source in the kernel. The plain 0 is the storage binding of the output.
    const int32_t units[2] = {int32_t(0x80000002u), 0};
    const int32_t counters[2] = {-1, -1};
    m_Device->UpdateComputeResources(BufferBindings(2, handles, units, counters));
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    float read = 0;
    const uint32_t bits = FirstWord(output);
    // Undoes floatBitsToUint by copying the bits; a cast would convert the number instead.
    std::memcpy(&read, &bits, sizeof(read));
    EXPECT_EQ(read, 2.5f);
}

TEST_F(GfxDeviceGLESComputeTest, AUniformTakesTheElementsItExpects)
{
    ComputeProgramHandle program = Program(kReadMatrix);
    const uint32_t zeros[4] = {};
    GfxBuffer* output = ComputeBuffer(5, 0x4, zeros);
    GLEntryPoints& gl = m_Device->GetApi().gl;
    MatrixUniformCalls::real = gl.glProgramUniformMatrix4fv;
    gl.glProgramUniformMatrix4fv = reinterpret_cast<GLProc>(CountedProgramUniformMatrix4fv);

    ComputeParameterDesc parameter = {};
    parameter.location = 0;
    parameter.arraySize = 2;
    parameter.rowCount = 4;
    parameter.columnCount = 4;
    // 33 floats are 132 bytes, enough for the longest case below. The two matrices themselves need
    // 2 * 64 = 128.
    float matrices[33] = {};
    matrices[16 + 12] = 7.0f;   // matrices[1][3].x
    struct Case
    {
        size_t bytes;
        int32_t calls;
        const char* message;
    };
    // Exact size, one float too many, one float too few. Excess is cut and both matrices still go
    // out. Short data is refused whole, so the values from the case before stay in the program for
    // the dispatch.
    const Case cases[] = {
        {128, 1, nullptr},
        {132, 1, "The excess data is being discarded."},
        {124, 0, "Could not set uniform."},
    };
    for (const Case& test : cases)
    {
        m_Console->Clear();
        MatrixUniformCalls::count = 0;
        m_Device->SetComputeUniform(program, parameter, test.bytes, matrices);
        EXPECT_EQ(MatrixUniformCalls::count, test.calls) << test.bytes;
        // lastCount is not reset between cases, so it is checked only where a call was made.
        if (test.calls > 0)
        {
            EXPECT_EQ(MatrixUniformCalls::lastCount, 2) << test.bytes;
        }
        if (test.message != nullptr)
        {
            EXPECT_TRUE(m_Console->Contains(test.message)) << test.bytes;
        }
    }

    const ComputeBufferHandle handle = HandleOf(5);
    const int32_t unit = 0, counter = -1;
    m_Device->UpdateComputeResources(BufferBindings(1, &handle, &unit, &counter));
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    float read = 0;
    const uint32_t bits = FirstWord(output);
    std::memcpy(&read, &bits, sizeof(read));
    EXPECT_EQ(read, 7.0f);
}

namespace
{
// Holds one resource of each kind the test looks for. main reads or writes each of them, because
// GL may drop unused uniforms from a program and they would then be missing from the lists.
const char kReflected[] =
    "#version 310 es\n"
    "#extension GL_EXT_texture_buffer : require\n"
    "layout(local_size_x = 4, local_size_y = 2) in;\n"
    "uniform float scale;\n"
    "layout(std140) uniform Settings { vec4 tint; };\n"
    "uniform highp sampler2D colors;\n"
    "uniform highp samplerBuffer samples;\n"
    "layout(std430, binding = 1) buffer Data { uint value[]; };\n"
    "layout(rgba8, binding = 3) writeonly uniform highp image2D target;\n"
    "void main()\n"
    "{\n"
    "    value[0] = floatBitsToUint(scale * tint.x + texture(colors, vec2(0)).x + texelFetch(samples, 0).x);\n"
    "    imageStore(target, ivec2(0), vec4(1));\n"
    "}\n";

// Turns a name into its property id, the form in which reflection reports names.
int32_t NameIdOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
}

TEST_F(GfxDeviceGLESComputeTest, ReflectionListsWhatAKernelBinds)
{
    ComputeProgramHandle program = Program(kReflected);
    ComputeKernelParameters kernel;
    ComputeConstantBufferTable table;
    dynamic_array<ComputeParameterDesc> values(kMemTempAlloc);
    // The last argument is false for a first listing and true, further down, for an update of
    // lists already filled.
    m_Device->ResolveComputeProgramResources(program, kernel, table, values, false);

    EXPECT_EQ(kernel.threadGroupSize[0], 4u);
    EXPECT_EQ(kernel.threadGroupSize[1], 2u);
    // The kernel gives no local_size_z, and GLSL then takes 1.
    EXPECT_EQ(kernel.threadGroupSize[2], 1u);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nameId, NameIdOf("scale"));
    ASSERT_EQ(kernel.constantBuffers.size(), 1u);
    EXPECT_EQ(table.buffers[size_t(kernel.constantBuffers[0])].nameId, NameIdOf("Settings"));
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].nameId, NameIdOf("colors"));
    ASSERT_EQ(kernel.buffers.size(), 1u);
    EXPECT_EQ(kernel.buffers[0].nameId, NameIdOf("samples"));
    // The top bit of the bind point marks a texture buffer, the same form that the units passed to
    // UpdateComputeResources use.
    EXPECT_NE(uint32_t(kernel.buffers[0].bindPoint) & 0x80000000u, 0u);
    ASSERT_EQ(kernel.storageBuffers.size(), 1u);
    EXPECT_EQ(kernel.storageBuffers[0].nameId, NameIdOf("Data"));
    EXPECT_EQ(kernel.storageBuffers[0].bindPoint, 1);
    ASSERT_EQ(kernel.images.size(), 1u);
    EXPECT_EQ(kernel.images[0].nameId, NameIdOf("target"));
    EXPECT_EQ(kernel.images[0].bindPoint, 3);

    // An update keeps the lists, takes the program's bindings and drops blocks it lacks; the
    // constant buffer is found again in the table.
    kernel.storageBuffers.push_back({NameIdOf("Gone"), 7, -1});
    // A wrong bind point on a block that does exist: the update has to put back 1 from the
    // shader's layout and keep the entry.
    kernel.storageBuffers[0].bindPoint = 9;
    m_Device->ResolveComputeProgramResources(program, kernel, table, values, true);
    ASSERT_EQ(kernel.storageBuffers.size(), 1u);
    EXPECT_EQ(kernel.storageBuffers[0].bindPoint, 1);
    EXPECT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(table.buffers.size(), 1u);
    EXPECT_EQ(kernel.constantBuffers.size(), 1u);
}

TEST_F(GfxDeviceGLESComputeTest, AComputePoseIsUploadedAndItsRecordReleased)
{
    GfxBufferDesc desc;
    desc.size = 2 * sizeof(Matrix4x4f);
    desc.stride = sizeof(Matrix4x4f);
    desc.flags = 0x4;
    desc.bufferID = 5;
    GfxBuffer* bones = DeviceBuffer(desc, nullptr);
    MatrixArrayJobOutput* pose = MatrixArrayJobOutput::Create(2);
    // The floats run from 0 to 31 without repeats, so a swapped element or bone shows up in the
    // comparison.
    for (uint64_t bone = 0; bone < 2; ++bone)
    {
        for (int32_t element = 0; element < 16; ++element)
            pose->GetMatrices()[bone].m_Data[element] = float(bone * 16 + uint64_t(element));
    }
    // The update releases one reference. This extra one keeps the matrices alive for the
    // comparison: the count goes from 1 to 2 and back to 1.
    pose->Retain();
    m_Device->UpdateComputeSkinPoseBuffer(bones, pose);
    EXPECT_EQ(pose->GetRefCount(), 1);
    float uploaded[32] = {};
    m_Device->GetComputeBufferData(bones, uploaded, sizeof(uploaded), 0);
    EXPECT_EQ(std::memcmp(uploaded, pose->GetMatrices(), sizeof(uploaded)), 0);
    pose->Release();
}
