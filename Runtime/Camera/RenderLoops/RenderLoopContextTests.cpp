/*
 * Tests a RenderLoopContext without running a render loop: how it splits prepared nodes into
 * object lists, which sort values it gives a point, and what its last release does. The first two
 * tests fill in the context's fields by hand, so the matrix stays identity and the camera sits at
 * the origin looking down negative z. AddNode prepares the nodes that BuildObjectLists then reads.
 * The last test goes through Create with a real camera, because only there does the context know
 * an owner's slot.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

#include <gtest/gtest.h>

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Skips Create, so the context has no camera and no owner slot. The caller owns its one reference
// and ends with Release, while the queue must outlive the context that points to it.
RenderLoopContext* MakeContext(RenderNodeQueue& queue)
{
    RenderLoopContext* context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
    context->m_NodeQueue = &queue;
    return context;
}

enum : int32_t { kMissingMaterial = -2 };

// A node at the centre with one material slot per queue (-1: the shader's queue, which is the
// default without a shader; kMissingMaterial: a material that did not load).
void AddNode(RenderNodeQueue& queue, const Vector3f& center, std::initializer_list<int32_t> renderQueues, uint32_t castShadows = 1, uint32_t sortingGroupWord = 0xFFFFF000u)
{
    const uint32_t index = queue.AddNode();
    RenderNode& node = queue.nodes[index];
    node.worldAABB = AABB(center, Vector3f(1, 1, 1));
    // The shadow mode starts at bit 6, so 1 gives 64 and the shadows-only value 3 gives 192.
    node.rendererFlags = castShadows << 6;
    node.sortingGroupWord = sortingGroupWord;
    node.materialCount = static_cast<int32_t>(renderQueues.size());
    node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(queue.GetAllocator(), sizeof(RenderNodeMaterial) * renderQueues.size()));
    int32_t slot = 0;
    for (int32_t renderQueue : renderQueues)
    {
        // The node holds the one reference; the queue drops it.
        SharedMaterialData* data = renderQueue == kMissingMaterial ? nullptr : NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
        // A missing material still takes its slot, with null data and queue -1, so the slots after
        // it keep their index.
        node.materials[slot] = RenderNodeMaterial { data, renderQueue == kMissingMaterial ? -1 : renderQueue, 100 + slot };
        ++slot;
    }
}
}

TEST(RenderLoopContext, ObjectListsSplitAtQueue2500AndSkipShadowOnlyNodesAndMissingMaterials)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    AddNode(queue, Vector3f(0, 0, -5), { 2500, kMissingMaterial, 2501 });
    AddNode(queue, Vector3f(0, 0, -6), { 2000 }, 3);   // casts shadows only
    // Group 0 with order 5 in the low 12 bits. The -1 slot ends up in queue 2000 and so among the
    // opaque entries, the other slot among the transparent ones.
    AddNode(queue, Vector3f(0, 0, -7), { -1, 3000 }, 1, (0u << 12) | 5u);
    const SortingGroupSortData groups[] = { { AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)), 42 } };

    RenderLoopContext* context = MakeContext(queue);
    context->m_SortingGroups = groups;
    context->m_SortingGroupCount = 1;
    context->BuildObjectLists(context->m_NoReplacement);

    // The opaque entries are queues 2500 and 2000, the transparent ones 2501 and 3000. They stand
    // in node order, with 2500 before 2000, so building the lists does not sort them.
    ASSERT_EQ(context->m_OpaqueObjects.size(), 2u);
    ASSERT_EQ(context->m_TransparentObjects.size(), 2u);
    const ObjectListEntry& opaque = context->m_OpaqueObjects[0];
    EXPECT_EQ(opaque.renderQueue, 2500);
    EXPECT_EQ(opaque.nodeIndex, 0u);
    EXPECT_EQ(opaque.materialIndexAndFlag, 0u);
    EXPECT_EQ(opaque.subShaderIndex, -1);
    EXPECT_EQ(context->m_TransparentObjects[0].renderQueue, 2501);
    // Slot 2 shifted past the flag bit gives 4; the missing material in slot 1 produced no entry
    // but still counts as a slot.
    EXPECT_EQ(context->m_TransparentObjects[0].materialIndexAndFlag, 4u);
    // The grouped node sorts with its group's bounds and key; no shader gives the default queue.
    const ObjectListEntry& grouped = context->m_OpaqueObjects[1];
    EXPECT_EQ(grouped.nodeIndex, 2u);
    EXPECT_EQ(grouped.renderQueue, 2000);
    EXPECT_EQ(grouped.sortingKey, 42);
    // The group's centre at z -20 gives depth 20 and distance -(20 * 20) = -400. The node's own
    // centre at z -7 would have given 7 and -49.
    EXPECT_FLOAT_EQ(grouped.viewDepth, 20.0f);
    EXPECT_FLOAT_EQ(grouped.sortDistance, -400.0f);
    context->Release();
}

TEST(RenderLoopContext, SortValuesFollowTheSortMode)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    RenderLoopContext* context = MakeContext(queue);
    // An axis across the view direction makes the custom-axis result differ from the orthographic
    // one for the same point.
    context->m_SortAxis = Vector3f(0, 1, 0);
    struct Case
    {
        const char* what;
        int32_t mode;
        Vector3f center;
        float bias;
        float sortDistance;
    };
    // The point lies 5 from the camera, so perspective gives -(5 * 5) = -25, and -(6 * 6) = -36
    // with bias 1. Bias -7 leaves 5 - 7 = -2, whose square keeps the opposite sign and becomes +4.
    // Orthographic uses depth, -(4 + 1) = -5, and the custom axis uses y, -(3 + 1) = -4.
    const Case cases[] = {
        { "perspective", kSortPerspective, Vector3f(0, 3, -4), 0.0f, -25.0f },
        { "perspective with a bias", kSortPerspective, Vector3f(0, 3, -4), 1.0f, -36.0f },
        { "a bias past the camera is nearest of all", kSortPerspective, Vector3f(0, 3, -4), -7.0f, 4.0f },
        { "orthographic", kSortOrthographic, Vector3f(0, 3, -4), 1.0f, -5.0f },
        { "custom axis", kSortCustomAxis, Vector3f(0, 3, -4), 1.0f, -4.0f },
    };
    for (const Case& test : cases)
    {
        context->m_SortMode = test.mode;
        float sortDistance = 0.0f;
        float viewDepth = 0.0f;
        context->CalculateSortValues(test.center, test.bias, sortDistance, viewDepth);
        EXPECT_FLOAT_EQ(sortDistance, test.sortDistance) << test.what;
        // The bias and the mode change only the sort distance; the depth is 4 in every case.
        EXPECT_FLOAT_EQ(viewDepth, 4.0f) << test.what;
    }
    context->Release();
}

TEST(RenderLoopContext, TheLastReleaseClearsTheOwnersSlot)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    RenderNodeQueue queue(kMemTempJobAlloc);
    // The context writes to this variable when it dies, so the variable has to outlive the last
    // release.
    RenderLoopContext* slot = nullptr;
    RenderLoopContext* context = RenderLoopContext::Create(*camera, queue, nullptr, &slot);
    ASSERT_EQ(slot, context);
    context->SetupCameraData(*camera);
    EXPECT_EQ(context->m_SortMode, kSortPerspective);
    camera->SetOrthographic(true);
    // The sort mode is read from the camera at this call, so a change to the camera shows only
    // after another setup.
    context->SetupCameraData(*camera);
    EXPECT_EQ(context->m_SortMode, kSortOrthographic);

    // With two references the first release must leave the slot alone, and only the second one
    // clears it.
    context->Retain();
    context->Release();
    EXPECT_EQ(slot, context);
    context->Release();
    EXPECT_EQ(slot, nullptr);
    Object::DestroySingleObject(camera);
}
