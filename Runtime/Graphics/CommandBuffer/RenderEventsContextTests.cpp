/*
 * Checks attaching, masking, removing and copying of event command buffers on a null device. A
 * test buffer holds a single plug-in event that appends its id to a global list, so the list shows
 * which buffers ran and in what order. The fixture empties the list and publishes its shader
 * context, from which the recorder also reads the flag that is set during a replay.
 */
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Lighting/LightEvents.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Event ids of the plug-in events the buffers ran, in order.
std::vector<int32_t> s_Ran;
// Copied from the context in the middle of a replay, since the flag is back to 0 by the time a
// test can look.
uint8_t s_FlagWhileRunning = 0;
ShaderPassContext* s_Context = nullptr;

// Plug-in events take a plain function pointer and an id, so the results have to go through
// globals.
void RecordRun(int32_t eventID)
{
    s_Ran.push_back(eventID);
    if (s_Context != nullptr)
        s_FlagWhileRunning = s_Context->inCommandBuffer;
}

class RenderEventsContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A device that already exists is left alone. TearDown runs after a skip too, and the null
        // m_Device keeps it from destroying that device.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false);
        InitializeGfxDevice(m_Device);
        s_Ran.clear();
        s_Context = &m_Context;
    }
    void TearDown() override
    {
        // The buffers go before the device, and s_Context is cleared before m_Context dies with
        // the fixture.
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release();
        s_Context = nullptr;
        if (m_Device != nullptr)
            DestroyGfxDevice();
    }

    // A buffer whose one command reports id when it runs; the test keeps a reference.
    RenderingCommandBuffer* Reporting(int32_t id)
    {
        RenderingCommandBuffer* buffer = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer);
        buffer->IssuePluginEvent(RecordRun, id);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    GfxDeviceNull* m_Device = nullptr;
    ShaderPassContext m_Context;
    // In the order of the Reporting calls, one reference each, so a test can get at a buffer by
    // index.
    std::vector<RenderingCommandBuffer*> m_Buffers;
};
}

TEST_F(RenderEventsContextTest, CamerasHaveTwentyFiveEventsAndLightsSix)
{
    EXPECT_EQ(RenderEventsContext(RenderEventsContext::kCameraEventCount).GetEventCount(), 25);
    SharedLightData light(kMemRenderer);
    EXPECT_EQ(light.renderEvents.GetEventCount(), 6);
    EXPECT_EQ(light.renderEvents.CommandBufferCount(), 0);
}

TEST_F(RenderEventsContextTest, ALightAttachmentRunsForTheShadowPassesItsMaskNames)
{
    SharedLightData light(kMemRenderer);
    // Cascade i is 64 << i; the whole-map events pass every cascade of a four-cascade map.
    const int32_t cascade1 = 64 << 1;
    // The bits are 64 + 128 + 256 + 512 = 960. Cascade 1 is 128, and 960 & 128 is not 0, so buffer
    // 2 runs for the whole map; 256 & 128 is 0, so it does not run for cascade 2 alone.
    const int32_t wholeMap = (64 << 0) | (64 << 1) | (64 << 2) | (64 << 3);
    light.renderEvents.AddCommandBuffer(kLightEventBeforeShadowMapPass, Reporting(1), cascade1);
    light.renderEvents.AddCommandBuffer(kLightEventBeforeShadowMap, Reporting(2), cascade1);
    light.renderEvents.AddCommandBuffer(kLightEventBeforeShadowMapPass, Reporting(3), 0);

    struct Case { LightEvent event; int32_t mask; std::vector<int32_t> ran; };
    const Case cases[] = {
        { kLightEventBeforeShadowMapPass, 64 << 0, {} },
        { kLightEventBeforeShadowMapPass, 64 << 1, { 1 } },
        { kLightEventBeforeShadowMap, wholeMap, { 2 } },
        { kLightEventBeforeShadowMap, 64 << 2, {} },
        { kLightEventBeforeShadowMapPass, -1, { 1 } },   // mask 0 never runs
    };
    for (const Case& c : cases)
    {
        // Each case starts with an empty list, so ids from the case before cannot hide a missing
        // run.
        s_Ran.clear();
        ExecuteLightEvent(light, c.event, c.mask, m_Context, nullptr);
        EXPECT_EQ(s_Ran, c.ran) << "event " << c.event << " mask " << c.mask;
    }
    // The flag was 1 while a buffer ran and is 0 again after the replay.
    EXPECT_EQ(s_FlagWhileRunning, 1);
    EXPECT_EQ(m_Context.inCommandBuffer, 0);
}

TEST_F(RenderEventsContextTest, RemovingOneEventLeavesTheOthersAndABufferOtherHoldersKeep)
{
    RenderEventsContext events(RenderEventsContext::kCameraEventCount);
    RenderingCommandBuffer* shared = Reporting(7);
    events.AddCommandBuffer(10, shared, -1);
    events.AddCommandBuffer(11, shared, -1);
    events.AddCommandBuffer(11, Reporting(8), -1);
    // One reference is the test's own and each of the two attachments adds one.
    EXPECT_EQ(shared->GetRefCount(), 3);

    events.RemoveCommandBuffers(10);
    EXPECT_EQ(events.CommandBufferCount(), 2);
    EXPECT_EQ(shared->GetRefCount(), 2);
    // Event 10 is empty by now and adds nothing, so the 7 in the list comes from event 11, where
    // it was attached before 8.
    events.ExecuteCommandBuffers(10, -1, m_Context, nullptr);
    events.ExecuteCommandBuffers(11, -1, m_Context, nullptr);
    EXPECT_EQ(s_Ran, (std::vector<int32_t> { 7, 8 }));

    events.RemoveAllCommandBuffers();
    EXPECT_EQ(events.CommandBufferCount(), 0);
    EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST_F(RenderEventsContextTest, ACopiedContextHoldsIndependentCopiesOfItsBuffers)
{
    SharedLightData light(kMemRenderer);
    RenderingCommandBuffer* buffer = Reporting(4);
    // Mask 5 has the bits 1 and 4. The source is fired with 1 and the copy with 4, so both
    // attachments match.
    light.renderEvents.AddCommandBuffer(kLightEventAfterShadowMap, buffer, 5);
    SharedLightData copy(kMemRenderer, light);

    const dynamic_array<RenderingCommandBuffer*> copied = copy.renderEvents.GetCommandBuffers(kLightEventAfterShadowMap);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], buffer);
    // If the two contexts shared one buffer, this would empty the source's stream as well.
    copied[0]->Clear();
    EXPECT_FALSE(buffer->GetStream().empty());
    ExecuteLightEvent(light, kLightEventAfterShadowMap, 1, m_Context, nullptr);
    ExecuteLightEvent(copy, kLightEventAfterShadowMap, 4, m_Context, nullptr);
    EXPECT_EQ(s_Ran, (std::vector<int32_t> { 4 })) << "the copy keeps the mask and its cleared buffer runs nothing";
}

TEST_F(RenderEventsContextTest, AttachingToAnEventOutOfRangeIsRefused)
{
    RenderEventsContext events(RenderEventsContext::kLightEventCount);
    // Light events run from 0 to 5, so 6 is the first value past the end.
    events.AddCommandBuffer(6, Reporting(1), -1);
    events.AddCommandBuffer(-1, Reporting(2), -1);
    events.AddCommandBuffer(0, nullptr, -1);
    EXPECT_EQ(events.CommandBufferCount(), 0);
    // A refused attachment takes no reference, which leaves only the test's own.
    EXPECT_EQ(m_Buffers[0]->GetRefCount(), 1);
}
