/*
 * Tests the pool through its public calls and its two counts. The first test follows reuse by
 * equal description; the second covers textures the pool did not lend and one destroyed while it
 * sat in the free list.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderTexture.h"

namespace
{
RenderTextureDescriptor Description(int32_t width, int32_t height)
{
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.depthFormat = 0;
    return desc;
}

TEST(RenderBufferManager, AReturnedTextureServesTheNextEqualRequestOnly)
{
    RenderBufferManager buffers;
    RenderTexture* first = buffers.CreateOrReuseTempBuffer(Description(64, 32));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDescriptor().width, 64);
    RenderTexture* second = buffers.CreateOrReuseTempBuffer(Description(64, 32));
    EXPECT_NE(second, first);
    EXPECT_EQ(buffers.GetLentCount(), 2u);

    buffers.ReleaseTempBuffer(first);
    buffers.ReleaseTempBuffer(first);  // already returned: ignored
    EXPECT_EQ(buffers.GetFreeCount(), 1u);
    // The width differs, so the free 64 by 32 texture is passed over and stays available for the
    // next request.
    RenderTexture* other = buffers.CreateOrReuseTempBuffer(Description(32, 32));
    EXPECT_NE(other, first);
    EXPECT_EQ(buffers.CreateOrReuseTempBuffer(Description(64, 32)), first);
    EXPECT_EQ(buffers.GetFreeCount(), 0u);
    // The three lent textures are second, other and first, which was lent again.
    EXPECT_EQ(buffers.GetLentCount(), 3u);
    buffers.Cleanup();
    EXPECT_EQ(buffers.GetLentCount(), 0u);
}

TEST(RenderBufferManager, ForeignAndDestroyedTexturesAreLeftAlone)
{
    RenderBufferManager buffers;
    RenderTexture* foreign = static_cast<RenderTexture*>(
        Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    buffers.ReleaseTempBuffer(foreign);
    buffers.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(buffers.GetFreeCount(), 0u);

    // A returned texture destroyed elsewhere is forgotten, not handed out again.
    RenderTexture* lent = buffers.CreateOrReuseTempBuffer(Description(16, 16));
    buffers.ReleaseTempBuffer(lent);
    // The pool is not told, so its free list still holds the id. The next request finds no object
    // behind it, drops the entry and produces a new texture.
    Object::DestroySingleObject(lent);
    RenderTexture* fresh = buffers.CreateOrReuseTempBuffer(Description(16, 16));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(buffers.GetFreeCount(), 0u);
    buffers.Cleanup();
    // The pool never listed this texture, so Cleanup does not reach it and the test destroys it
    // itself.
    Object::DestroySingleObject(foreign);
}
}
