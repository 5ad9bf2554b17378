/*
 * Checks the pool's reuse, fence and idle rules, and the constant buffers on top of it, against a
 * test GL context. Tests drive time with EndFrame, starting from frame 4 with frame 0 completed,
 * and see reuse by comparing buffer pointers. Where the GL calls themselves matter,
 * WrapBufferCalls puts counting or recording functions in front of the layer's entry points, and
 * these share the static state in BufferCalls.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Buffer uploads and unbind/delete order seen through wrapped entry points.
struct BufferCalls
{
    // Static because GL entry points are plain function pointers and carry no object.
    static inline int uploads;
    static inline std::string order;
    static inline GLEntryPoints real;
};

void CountedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++BufferCalls::uploads;
    BufferCalls::real.glBufferData(target, size, data, usage);
}
void CountedBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    ++BufferCalls::uploads;
    BufferCalls::real.glBufferSubData(target, offset, size, data);
}
void RecordedBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    BufferCalls::order += "base" + std::to_string(index) + "=" + std::to_string(buffer) + " ";
    BufferCalls::real.glBindBufferBase(target, index, buffer);
}
void RecordedDeleteBuffers(GLsizei count, const GLuint* buffers)
{
    BufferCalls::order += "delete ";
    BufferCalls::real.glDeleteBuffers(count, buffers);
}

class DataBufferPoolGLESTest : public GLTestContext
{
protected:
    void WrapBufferCalls()
    {
        // The real entry points must be saved before they are replaced. A second call on the same
        // layer would save the wrappers as the real ones, and they would then call themselves
        // without end.
        BufferCalls::real = m_Layer->gl;
        BufferCalls::uploads = 0;
        BufferCalls::order.clear();
        m_Layer->gl.glBufferData = CountedBufferData;
        m_Layer->gl.glBufferSubData = CountedBufferSubData;
        m_Layer->gl.glBindBufferBase = RecordedBindBufferBase;
        m_Layer->gl.glDeleteBuffers = RecordedDeleteBuffers;
    }

    // A free buffer of the pool with the given size and class.
    DataBufferGLES* AddFree(DataBufferPoolGLES& pool, uint64_t size, uint32_t usage)
    {
        DataBufferGLES* buffer = pool.Acquire(size, usage, false);
        // The buffer was not marked used, so it goes straight to the free list; the caller keeps
        // the pointer to recognise it later.
        pool.Release(buffer);
        return buffer;
    }

    void EndFrames(DataBufferPoolGLES& pool, int count)
    {
        for (int i = 0; i < count; ++i)
            pool.EndFrame();
    }
};

TEST_F(DataBufferPoolGLESTest, AcquireReusesFreeBuffersUpToHalfAgainTheSize)
{
    // A freeSize of 0 leaves the pool empty, and newSize is checked only when nothing is reused.
    struct Case { const char* what; uint64_t freeSize; uint32_t freeUsage; uint32_t usage; uint64_t request; bool reused; uint64_t newSize; };
    const Case cases[] =
    {
        {"half again", 150, 1, 1, 100, true, 0},
        {"just too large", 151, 1, 1, 100, false, 100},
        {"at least the minimum", 64, 1, 1, 10, true, 0},
        {"too small", 99, 1, 1, 100, false, 100},
        {"other class", 100, 2, 1, 100, false, 100},
        {"random-write takes the exact size", 11, 9, 9, 10, false, 10},
        {"random-write exact", 10, 9, 9, 10, true, 0},
        {"empty pool, small request", 0, 1, 1, 10, false, 64},
        {"empty pool, random-write", 0, 9, 9, 10, false, 10},
    };
    for (const Case& c : cases)
    {
        DataBufferPoolGLES pool;
        DataBufferGLES* free = c.freeSize != 0 ? AddFree(pool, c.freeSize, c.freeUsage) : nullptr;
        DataBufferGLES* buffer = pool.Acquire(c.request, c.usage, false);
        EXPECT_EQ(buffer == free, c.reused) << c.what;
        if (!c.reused)
        {
            EXPECT_EQ(buffer->GetSize(), c.newSize) << c.what;
            EXPECT_EQ(pool.GetFreeCount(c.freeUsage), free != nullptr ? 1u : 0u) << c.what;
        }
        pool.Release(buffer);
    }
}

TEST_F(DataBufferPoolGLESTest, BuffersInFlightWaitForTheirFence)
{
    DataBufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(256, 1, false);
    buffer->Upload(0, 256, std::string(256, 'x').data());
    buffer->MarkUsed();
    EXPECT_TRUE(buffer->IsInFlight());
    pool.Release(buffer);
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    DataBufferGLES* other = pool.Acquire(256, 1, false);
    EXPECT_NE(other, buffer);

    pool.EndFrame();                  // puts a fence behind the frame's commands
    m_Layer->Flush(1);
    pool.EndFrame();                  // finds it signalled
    // The first EndFrame fenced frame 4 before advancing to 5, so its signal completes frame 4,
    // the frame of the buffer's last use.
    EXPECT_EQ(pool.GetCompletedFrame(), 4u);
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.Acquire(256, 1, false), buffer);
    pool.Release(buffer);
    pool.Release(other);
}

TEST_F(DataBufferPoolGLESTest, WithoutFencesBuffersWaitFourFrames)
{
    MakeContext(kGLESContextLevelES20);
    DataBufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(64, 1, false);
    buffer->MarkUsed();
    pool.Release(buffer);
    // Each frame end adds one to the completed frame here: after three it is 3, still below the
    // last use in frame 4, and the fourth makes them equal.
    EndFrames(pool, 3);
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    pool.EndFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(1), 1u);
}

TEST_F(DataBufferPoolGLESTest, IdleBuffersLeaveAtTheTenthFrameCollection)
{
    MakeContext(kGLESContextLevelES20);
    struct Case { uint64_t size; uint32_t lastFrameKept; uint32_t firstFrameGone; };
    // Used in frame 12: 6,000 bytes stay 58 idle frames, 300,000 bytes 9.
    const Case cases[] = {{6000, 69, 70}, {300000, 20, 30}, {60, 70, 80}};
    // Collections run at frames divisible by ten. For 6,000 bytes, frame 60 gives 48 + 1 and frame
    // 70 gives 58 + 1 = 59, the limit. For 300,000, frame 20 gives 8 + 50 and frame 30 gives 18 +
    // 50. For 60, frame 70 gives just over 58, so the buffer lasts until frame 80.
    for (const Case& c : cases)
    {
        DataBufferPoolGLES pool;
        EndFrames(pool, 8);
        ASSERT_EQ(pool.GetCurrentFrame(), 12u);
        DataBufferGLES* buffer = pool.Acquire(c.size, 1, false);
        buffer->MarkUsed();
        pool.Release(buffer);
        // By then the buffer has left the pending list, which takes four frames here, so it counts
        // as free.
        EndFrames(pool, int(c.lastFrameKept - pool.GetCurrentFrame()));
        EXPECT_EQ(pool.GetFreeCount(1), 1u) << c.size;
        EndFrames(pool, int(c.firstFrameGone - pool.GetCurrentFrame()));
        EXPECT_EQ(pool.GetFreeCount(1), 0u) << c.size;
    }
}

TEST_F(DataBufferPoolGLESTest, InvalidUsageIsReportedAndTreatedAsDynamic)
{
    DataBufferPoolGLES pool;
    ConsoleCapture console;
    DataBufferGLES* buffer = pool.Acquire(64, 11, false);
    EXPECT_TRUE(console.Contains("ERROR: Invalid DataBufferGLES usage: 11"));
    EXPECT_EQ(buffer->GetUsageHint(), GLenum(GL_DYNAMIC_DRAW));
    // Its class has no free list, so this deletes it.
    pool.Release(buffer);
}

TEST_F(DataBufferPoolGLESTest, DeletingABufferUnbindsItFirst)
{
    GLuint buffer = m_Layer->CreateBuffer(1, 64, nullptr, GL_DYNAMIC_DRAW);
    // DeleteBuffer overwrites the variable it is given, so the name is copied for the slot checks
    // below.
    const GLuint name = buffer;
    m_Layer->BindBufferBase(0, 5, buffer);
    // Wrapped after the bind above so that the record holds only what DeleteBuffer does.
    WrapBufferCalls();
    m_Layer->DeleteBuffer(buffer);
    EXPECT_EQ(BufferCalls::order, "base5=0 delete ");
    EXPECT_EQ(buffer, kGLUnknown);
    EXPECT_EQ(m_Layer->GetBoundIndexedBuffer(0, 5), 0u);
    for (int32_t slot = 0; slot < kGLBufferTargetSlots; ++slot)
        EXPECT_NE(m_Layer->GetBoundBuffer(slot), name) << slot;
}

TEST_F(DataBufferPoolGLESTest, ClearedBuffersReadBackZero)
{
    DataBufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(64, 1, false);
    buffer->Upload(0, 64, std::string(64, '\x7f').data());
    pool.Release(buffer);
    // 40 bytes accept a buffer of up to 64, the minimum, because 60 is smaller; the one filled
    // with 0x7f is therefore reused.
    DataBufferGLES* cleared = pool.Acquire(40, 1, true);
    ASSERT_EQ(cleared, buffer);
    const uint8_t* bytes = static_cast<const uint8_t*>(cleared->Map(0, 64, GL_MAP_READ_BIT));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[39], 0);
    EXPECT_EQ(bytes[40], 0x7f);
    cleared->Unmap();
    pool.Release(cleared);
}

TEST_F(DataBufferPoolGLESTest, ConstantBuffersUploadOnlyWhenDirty)
{
    DataBufferPoolGLES pool;
    WrapBufferCalls();
    {
        // The inner scope ends the constants before the pool they return buffers to.
        ConstantBuffersGLES constants(pool);
        const uint64_t key = (uint64_t(16) << 32) | 7;
        const float values[4] = {1, 2, 3, 4};
        const int32_t index = constants.FindOrCreate(key, values, sizeof(values));
        EXPECT_EQ(constants.FindOrCreate(key, nullptr, 0), index);
        constants.SetBinding(index, 2);

        constants.UploadAndBind(2, false);
        const int firstUpload = BufferCalls::uploads;
        // The exact count is left open because a 16-byte block sits in a 64-byte buffer, so
        // storage is allocated before the block is written.
        EXPECT_GT(firstUpload, 0);
        EXPECT_EQ(m_Layer->GetBoundIndexedBuffer(0, 2), constants.GetBuffer(index)->GetBuffer());
        constants.UploadAndBind(2, false);
        EXPECT_EQ(BufferCalls::uploads, firstUpload);

        constants.UpdateBytes(index, 4, &values[1], 4);
        EXPECT_FALSE(constants.IsDirty(index));
        const float changed = 9;
        constants.UpdateBytes(index, 4, &changed, 4);
        EXPECT_TRUE(constants.IsDirty(index));
        constants.UploadAndBind(2, false);
        EXPECT_EQ(BufferCalls::uploads, firstUpload + 1);

        // A buffer the GPU may still read is replaced, not rewritten.
        DataBufferGLES* used = constants.GetBuffer(index);
        constants.MarkAllUsed();
        constants.UpdateBytes(index, 0, &changed, 4);
        constants.UploadAndBind(2, false);
        EXPECT_NE(constants.GetBuffer(index), used);
        EXPECT_EQ(pool.GetPendingCount(), 1u);
        EXPECT_EQ(m_Layer->GetBoundIndexedBuffer(0, 2), constants.GetBuffer(index)->GetBuffer());
        const float* stored = reinterpret_cast<const float*>(constants.GetData(index));
        EXPECT_EQ(stored[0], 9);
        // The 9 written earlier is still here: the CPU block keeps everything, so the new buffer
        // gets all 16 bytes and not just the last change.
        EXPECT_EQ(stored[1], 9);
    }
    // The replacement was never marked used and goes straight to the free list; the first buffer
    // is still pending.
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageGLESConstant), 1u);
}
}
