/*
 * Checks that state objects are shared between equal descriptions and that depth-stencil
 * descriptors follow their key. The first tests ask MetalStateObjectCaches for states, from one
 * thread and then from several, and compare pointers. The next builds depth-stencil states
 * directly from a table of keys and reads their descriptors back. The last goes through a whole
 * device to show that its own lookup keeps one state per key.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/State/MetalDepthStencil.h"
#include "Runtime/GfxDevice/metal/State/MetalStateObjectCaches.h"

namespace
{
// Pointer equality stands for sharing here. Descriptions are compared as raw bytes, so even a
// filler byte that means nothing makes another object; whoever fills a description must keep its
// filler at zero to get a shared one.
TEST(MetalStateObjectCaches, EqualDescriptionsShareOneObjectAndFillerBytesCount)
{
    MetalStateObjectCaches caches;
    BlendStateDesc blend;
    const DeviceBlendState* first = caches.GetBlendState(blend);
    EXPECT_EQ(caches.GetBlendState(BlendStateDesc()), first);
    // The state keeps a byte-exact copy of its description, filler included.
    EXPECT_EQ(std::memcmp(&first->sourceState, &blend, sizeof(blend)), 0);
    BlendStateDesc padded = blend;
    padded.filler[1] = 1;
    EXPECT_NE(caches.GetBlendState(padded), first);
    BlendStateDesc targetFiller = blend;
    // Filler inside the last of the eight targets counts too, so the comparison reaches past the
    // first records.
    targetFiller.targets[7].filler = 1;
    EXPECT_NE(caches.GetBlendState(targetFiller), first);

    RasterStateDesc raster;
    const DeviceRasterState* back = caches.GetRasterState(raster);
    raster.filler[2] = 9;
    EXPECT_NE(caches.GetRasterState(raster), back);
    EXPECT_EQ(caches.GetDepthState(DepthStateDesc()), caches.GetDepthState(DepthStateDesc()));
    StencilStateDesc stencil;
    const DeviceStencilState* plain = caches.GetStencilState(stencil);
    stencil.filler = 1;
    EXPECT_NE(caches.GetStencilState(stencil), plain);
}

// Four threads request the same 200 descriptions in the same order while the cache is still
// filling. Each must end with the same list of pointers, so no description may be created twice
// with different results.
TEST(MetalStateObjectCaches, ThreadsAskingForTheSameDescriptionsGetOnePointerEach)
{
    MetalStateObjectCaches caches;
    const int kThreads = 4, kDescriptions = 200;
    // Sized before the threads start: each thread then appends to its own inner vector, and the
    // outer one never moves.
    std::vector<std::vector<const DeviceDepthState*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kDescriptions; ++i)
            {
                // The low bit and the remaining bits form a distinct pair for each i: 4 gives {0,
                // 2}, 5 gives {1, 2}, and 199 gives {1, 99}.
                const DepthStateDesc desc{uint8_t(i & 1), uint8_t(i >> 1)};
                seen[t].push_back(caches.GetDepthState(desc));
            }
        });
    }
    // All threads must have finished before their lists are read.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    // 200 different pointers, so distinct descriptions did not get mixed up either.
    EXPECT_EQ(std::set<const DeviceDepthState*>(seen[0].begin(), seen[0].end()).size(), size_t(kDescriptions));
}

// Each row sets a depth description, a stencil state and the key's flags, and lists the compare
// functions and write switch expected in the descriptor.
TEST(MetalDepthStencil, StatesFollowTheKey)
{
    MTLDevice device;
    MetalStateObjectCaches caches;
    StencilStateDesc stencil;
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.front = {3, 2, 1, 6};   // equal; pass replace, fail zero, depth-fail increment-wrap
    stencil.back = {5, 0, 0, 0};    // greater
    // Copied after both faces are filled in, so the back face still compares with greater while
    // the front has function 0.
    StencilStateDesc noFront = stencil;
    noFront.front.func = 0;
    const DeviceStencilState* stencilState = caches.GetStencilState(stencil);

    struct Case
    {
        const char* name;
        DepthStateDesc depth;
        const DeviceStencilState* stencil;
        uint8_t winding, faceSwap, hasDepth, hasStencil;
        uint32_t compare;
        bool writes;
        int frontCompare;  // -1: no front descriptor
        int backCompare;
    };
    // Depth comparisons come out reversed: 2 (less) becomes greater, 4 greater-equal and 5 less,
    // while 8 (always) stays. Stencil comparisons do not: 5 is still greater. Without a depth
    // texture writes are off even when asked for, and without a stencil texture both faces are
    // absent. The face swap exchanges front and back; the winding alone does not.
    const Case cases[] = {
        {"less becomes greater", {1, 2}, nullptr, 0, 0, 1, 0, MTLCompareFunctionGreater, true, -1, -1},
        {"no depth texture, no writes", {1, 4}, nullptr, 0, 0, 0, 0, MTLCompareFunctionGreaterEqual, false, -1, -1},
        {"write off", {0, 5}, nullptr, 0, 0, 1, 0, MTLCompareFunctionLess, false, -1, -1},
        {"always", {1, 8}, nullptr, 0, 0, 1, 0, MTLCompareFunctionAlways, true, -1, -1},
        {"stencil faces", {1, 2}, stencilState, 0, 0, 1, 1, MTLCompareFunctionGreater, true, MTLCompareFunctionEqual, MTLCompareFunctionGreater},
        {"no stencil texture", {1, 2}, stencilState, 0, 0, 1, 0, MTLCompareFunctionGreater, true, -1, -1},
        {"face swap", {1, 2}, stencilState, 0, 1, 1, 1, MTLCompareFunctionGreater, true, MTLCompareFunctionGreater, MTLCompareFunctionEqual},
        {"winding alone keeps faces", {1, 2}, stencilState, 1, 0, 1, 1, MTLCompareFunctionGreater, true, MTLCompareFunctionEqual, MTLCompareFunctionGreater},
        {"front compare 0", {1, 2}, caches.GetStencilState(noFront), 0, 0, 1, 1, MTLCompareFunctionGreater, true, -1, MTLCompareFunctionGreater},
    };
    for (const Case& item : cases)
    {
        MetalDepthStencilKey key;
        key.depthState = caches.GetDepthState(item.depth);
        key.stencilState = item.stencil;
        key.frontFaceWinding = item.winding;
        key.faceSwap = item.faceSwap;
        key.hasDepth = item.hasDepth;
        key.hasStencil = item.hasStencil;
        std::shared_ptr<MTLDepthStencilState> state = CreateMetalDepthStencilState(device, key);
        ASSERT_NE(state, nullptr) << item.name;
        const MTLDepthStencilDescriptor& made = state->Descriptor();
        EXPECT_EQ(state->Label(), "DepthState") << item.name;
        EXPECT_EQ(made.depthCompareFunction, item.compare) << item.name;
        EXPECT_EQ(made.depthWriteEnabled, item.writes) << item.name;
        // The faces are optional, so an absent one is mapped to -1 to match the table.
        EXPECT_EQ(made.frontFaceStencil.has_value() ? int(made.frontFaceStencil->stencilCompareFunction) : -1, item.frontCompare) << item.name;
        EXPECT_EQ(made.backFaceStencil.has_value() ? int(made.backFaceStencil->stencilCompareFunction) : -1, item.backCompare) << item.name;
    }

    MetalDepthStencilKey key;
    key.depthState = caches.GetDepthState(DepthStateDesc());
    key.stencilState = stencilState;
    key.hasDepth = key.hasStencil = 1;
    // Copies the descriptor out in the same statement, while the temporary state still exists. The
    // optional must be set here, which the stencil state and hasStencil see to.
    const MTLStencilDescriptor front = *CreateMetalDepthStencilState(device, key)->Descriptor().frontFaceStencil;
    EXPECT_EQ(front.depthStencilPassOperation, uint32_t(MTLStencilOperationReplace));
    EXPECT_EQ(front.stencilFailureOperation, uint32_t(MTLStencilOperationZero));
    EXPECT_EQ(front.depthFailureOperation, uint32_t(MTLStencilOperationIncrementWrap));
    EXPECT_EQ(front.readMask, 0x0Fu);
    EXPECT_EQ(front.writeMask, 0xF0u);
}

// Repeating a key returns the same state, and changing hasDepth alone gives a second one.
TEST_F(GfxDeviceMetalTest, DepthStencilStatesAreMadeOncePerKey)
{
    GfxDeviceMetal& device = Create();
    GfxDeviceMetalBase::DepthStencilKey key;
    key.depthState = device.CreateDepthState(DepthStateDesc());
    key.hasDepth = 1;
    const std::shared_ptr<MTLDepthStencilState> state = device.GetMetalDepthStencilState(key);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(device.GetMetalDepthStencilState(key), state);
    key.hasDepth = 0;
    EXPECT_NE(device.GetMetalDepthStencilState(key), state);
    // Three requests with two distinct keys give a total of 2.
    EXPECT_EQ(device.GetDepthStencilStateCount(), 2u);
    EXPECT_EQ(device.CreateBlendState(BlendStateDesc()), device.CreateBlendState(BlendStateDesc()));
}
}
