#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"

namespace
{
// glMemoryBarrier calls seen through the wrapped entry point.
struct BarrierCalls
{
    static inline GLProc real = nullptr;
    static inline int32_t count = 0;
    static inline GLbitfield lastBits = 0;
};

void CountedMemoryBarrier(GLbitfield bits)
{
    ++BarrierCalls::count;
    BarrierCalls::lastBits = bits;
    reinterpret_cast<void (*)(GLbitfield)>(BarrierCalls::real)(bits);
}

const char kWriteValue[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(std430, binding = 0) buffer Data { uint value[]; };\n"
    "void main() { value[0] = 42u; }\n";
}

class GfxDeviceGLESComputeTest : public GfxDeviceGLESFixture
{
protected:
    // OpenGL ES 3.1: the shell's API code 4.
    void SetUp() override { Create(4); }

    void CountBarriers()
    {
        GLEntryPoints& gl = m_Device->GetApi().gl;
        BarrierCalls::real = gl.glMemoryBarrier;
        gl.glMemoryBarrier = reinterpret_cast<GLProc>(CountedMemoryBarrier);
        BarrierCalls::count = 0;
    }
};

TEST_F(GfxDeviceGLESComputeTest, RandomWriteTargetsTakeIndicesZeroToSeven)
{
    for (int32_t index : {8, -1})
    {
        m_Console->Clear();
        m_Device->SetRandomWriteTargetTexture(index, TextureID{1});
        EXPECT_TRUE(m_Console->Contains("Random write target index out of bounds")) << index;
        EXPECT_EQ(m_Device->GetRandomWriteHighestIndex(), -1);
        EXPECT_FALSE(m_Device->HasRandomWriteTargets());
    }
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
    m_Device->FlushPendingBarriers();
    m_Device->EnsureMemoryBarrier(written, 9);
    m_Device->EnsureMemoryBarrier(written, 9);
    EXPECT_EQ(BarrierCalls::count, 1);
    EXPECT_EQ(BarrierCalls::lastBits, GLbitfield(GL_FRAMEBUFFER_BARRIER_BIT));

    // Pending kinds outside the next operation's mask wait for an operation that needs them.
    m_Device->AddPendingBarriers(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    m_Device->SetNextOperationBarrierMask(0x382C);
    m_Device->FlushPendingBarriers();
    EXPECT_EQ(BarrierCalls::count, 2);
    EXPECT_EQ(BarrierCalls::lastBits, GLbitfield(GL_SHADER_STORAGE_BARRIER_BIT));
    EXPECT_EQ(m_Device->GetPendingBarriers(), GLbitfield(GL_BUFFER_UPDATE_BARRIER_BIT));
}

TEST_F(GfxDeviceGLESComputeTest, ADrawAfterADispatchWaitsForItsStorageWritesOnce)
{
    ComputeProgramHandle program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kWriteValue), sizeof(kWriteValue) - 1, "write");
    ASSERT_NE(program, nullptr) << m_Console->Text();

    GfxBufferDesc desc;
    desc.size = 16;
    desc.stride = 4;
    desc.flags = 0x4;
    desc.bufferID = 5;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    const uint32_t zeros[4] = {};
    m_Device->InitializeBuffer(buffer, zeros, 0);
    BufferGLES* glBuffer = m_Device->FindBufferById(5);
    ASSERT_NE(glBuffer, nullptr);

    CountBarriers();
    m_Device->SetRandomWriteTargetBuffer(0, 5);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->ClearRandomWriteTargets();
    EXPECT_EQ(BarrierCalls::count, 0);

    RenderSurfaceBase* color = Color(4);
    Target(color, nullptr);
    GpuProgramCreationParams params;
    GlslGpuProgramGLES drawProgram(GLESProgramBytes(kGLESFlatColorProgram), params);
    const float black[4] = {0, 0, 0, 1};
    UseGLESProgramWithColor(*m_Device, drawProgram, black);
    for (int32_t draw = 0; draw < 2; ++draw)
    {
        // The draw's program reads the buffer at binding 0.
        m_Device->BindRandomWriteBuffer(glBuffer, 0, true, false);
        m_Device->DrawNullGeometry(5, 1, 1);
    }
    EXPECT_EQ(BarrierCalls::count, 1);
    EXPECT_NE(BarrierCalls::lastBits & GL_SHADER_STORAGE_BARRIER_BIT, 0u);

    // Reading back waits for the dispatch's writes.
    uint32_t value = 0;
    m_Device->GetComputeBufferData(buffer, &value, 4, 0);
    EXPECT_EQ(value, 42u);

    m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
    m_Device->DeleteBuffer(buffer);
    m_Device->DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}

TEST_F(GfxDeviceGLESComputeTest, AComputeProgramThatFailsToCompileIsNull)
{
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

    float data[12] = {};
    data[0] = 1.5f;
    data[4] = 2.5f;
    const uint32_t offsets[2] = {0, 16};
    const int32_t bindPoints[2] = {3, -1};
    m_Device->UpdateComputeConstantBuffers(2, buffers, 0x3, data, sizes, offsets, bindPoints);
    GLApiLayer& layer = m_Device->GetApi();
    const GLuint bound = layer.GetBoundIndexedBuffer(0, 3);
    EXPECT_NE(bound, 0u);
    EXPECT_EQ(layer.GetBoundIndexedBuffer(0, 0), 0u);

    m_Device->DestroyComputeConstantBuffers(2, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_EQ(buffers[1], nullptr);
    // Unknown handles are skipped.
    m_Device->UpdateComputeConstantBuffers(2, buffers, 0x3, data, sizes, offsets, bindPoints);
}
