/*
 * Checks which usage class the BufferGLES constructor derives from target, mode and flags,
 * including the fallback for modes out of range.
 */
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"

#include <gtest/gtest.h>

TEST(BufferGLES, UsageClassFollowsTargetModeAndRandomWriteKinds)
{
    struct Case { int32_t target; uint32_t mode; uint32_t flags; uint32_t usage; };
    const Case cases[] = {
        {GfxBufferDesc::kTargetVertex, 0, 0, 0},
        {GfxBufferDesc::kTargetVertex, 3, 0, 3},
        {GfxBufferDesc::kTargetVertex, 9, 0, 1},
        {GfxBufferDesc::kTargetIndex, 0, 0, 4},
        {GfxBufferDesc::kTargetIndex, 2, 0, 6},
        {GfxBufferDesc::kTargetIndex, 3, 0, 5},
        // Random-write buffers take the compute class whatever the device can run.
        {GfxBufferDesc::kTargetVertex, 1, GfxBufferDesc::kFlagAppend, 9},
        {GfxBufferDesc::kTargetIndex, 0, 0x04, 9},
        {GfxBufferDesc::kTargetVertex, 0, GfxBufferDesc::kFlagIndirectArguments, 9},
    };
    for (const Case& c : cases)
    {
        GfxBufferDesc desc;
        desc.target = c.target;
        desc.mode = c.mode;
        desc.flags = c.flags;
        // Initialize is not called, so no storage is acquired and the GL name must be 0.
        const BufferGLES buffer(desc);
        EXPECT_EQ(buffer.GetUsage(), c.usage) << c.target << " " << c.mode << " " << c.flags;
        EXPECT_EQ(buffer.GetGLName(), 0u);
    }
}
