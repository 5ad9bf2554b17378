/*
 * Drives the node pool without a device, using hand-made records whose status the tests set
 * themselves. The number of pooled nodes shows where a node is: it drops when a request is created
 * and recovers only when the last reference goes.
 */
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

namespace
{
// The global pool for one test, made and destroyed by it.
class AsyncGPUReadbackManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // m_Manager stays null when the test is skipped, so TearDown leaves the other owner's pool
        // alone.
        if (GetAsyncGPUReadbackManager() != nullptr)
            GTEST_SKIP() << "the engine runtime owns the pool";
        CreateAsyncGPUReadbackManager();
        m_Manager = GetAsyncGPUReadbackManager();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroyAsyncGPUReadbackManager();
    }

    // Plays the device's part: the node comes back with the watch's single reference and a record
    // that Update will not complete.
    AsyncGPUReadbackRequest* RequestInFlight()
    {
        AsyncGPUReadbackRequest* node = m_Manager->CreateRequest();
        node->data = NewObjectWithLabel<GfxAsyncReadbackData>(kMemGfxDevice);
        node->data->status = GfxAsyncReadbackData::kStatusInFlight;
        return node;
    }

    AsyncGPUReadbackManager* m_Manager = nullptr;
};
}

TEST_F(AsyncGPUReadbackManagerTest, ARequestStaysPendingUntilDoneThenItsLastReleasePoolsIt)
{
    EXPECT_EQ(m_Manager->CountPooledNodes(), int32_t(AsyncGPUReadbackManager::kInitialNodeCount));
    AsyncGPUReadbackRequest* node = RequestInFlight();
    node->refCount.fetch_add(1);   // the caller's own hold
    EXPECT_EQ(m_Manager->CountPooledNodes(), AsyncGPUReadbackManager::kInitialNodeCount - 1);

    // Each update moves the node to the other stack, so three of them take it across and back and
    // across again.
    for (int32_t update = 0; update < 3; ++update)
        m_Manager->Update();
    EXPECT_EQ(node->version.load(), 1u);
    // One reference belongs to the watch and one to the caller.
    EXPECT_EQ(node->refCount.load(), 2);

    node->data->status = GfxAsyncReadbackData::kStatusDone;
    m_Manager->Update();
    EXPECT_EQ(node->version.load(), 2u);
    EXPECT_EQ(node->refCount.load(), 1);
    // The watch's reference is gone, but the caller's hold keeps the node out of the pool.
    EXPECT_EQ(m_Manager->CountPooledNodes(), AsyncGPUReadbackManager::kInitialNodeCount - 1);

    AsyncGPUReadbackRequest::Release(node);
    EXPECT_EQ(node->data, nullptr);
    EXPECT_EQ(m_Manager->CountPooledNodes(), int32_t(AsyncGPUReadbackManager::kInitialNodeCount));
}

TEST_F(AsyncGPUReadbackManagerTest, AnEmptyPoolMakesNewNodesAndKeepsThemAfterwards)
{
    // 35 requests: the first 32 empty the pool and the last 3 need new nodes.
    const int32_t count = AsyncGPUReadbackManager::kInitialNodeCount + 3;
    for (int32_t i = 0; i < count; ++i)
        m_Manager->CreateRequest();
    EXPECT_EQ(m_Manager->CountPooledNodes(), 0);
    m_Manager->Update();   // requests without device records count as done
    EXPECT_EQ(m_Manager->CountPooledNodes(), count);
}

TEST_F(AsyncGPUReadbackManagerTest, DestroyingThePoolFreesRequestsStillInFlight)
{
    RequestInFlight();
    // An extra reference must not keep the node alive, as the destructor frees pending nodes
    // whatever their count.
    RequestInFlight()->refCount.fetch_add(1);
    m_Manager->Update();
    // The sanitized and leak-checked builds catch what this would leave behind.
    DestroyAsyncGPUReadbackManager();
    // Keeps TearDown from destroying the pool a second time.
    m_Manager = nullptr;
    EXPECT_EQ(GetAsyncGPUReadbackManager(), nullptr);
}
