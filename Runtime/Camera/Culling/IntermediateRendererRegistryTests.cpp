/*
 * Exercises the list and the registry through a draw that raises a counter in its destructor,
 * which makes ownership visible: each test queues draws, empties or drops lists, and compares the
 * count. List tests cover node filling, locking and partial clearing; registry tests cover
 * separate lists per camera, clearing, removal and the engine's own instance.
 */
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// A queued draw that counts its own destruction.
class CountedDraw : public BaseRenderer
{
public:
    CountedDraw(int* destroyed, int32_t layer = 3) : BaseRenderer(kRendererIntermediate), m_Destroyed(destroyed), m_Layer(layer) {}
    // The counter must outlive the draw, so tests declare it before the list or registry that
    // deletes the draw.
    ~CountedDraw() override { ++*m_Destroyed; }

    int32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodeContext&) override { return -1; }
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return 0; }

private:
    int* m_Destroyed;
    int32_t m_Layer;
};
}

TEST(IntermediateRendererList, AddFillsNodeAndBoundsFromTheRenderer)
{
    int destroyed = 0;
    IntermediateRendererList list;
    CountedDraw* draw = new CountedDraw(&destroyed, 7);
    draw->SetFlagBits(kCastShadowsShift, 3, 2);
    draw->m_WorldAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    list.Add(draw, 0x5);

    ASSERT_EQ(list.GetCount(), 1u);
    const SceneNode& node = list.GetNodes()[0];
    EXPECT_EQ(node.renderer, draw);
    EXPECT_EQ(node.layer, 7);
    EXPECT_EQ(node.sceneCullingMask, 0x5u);
    // The shadow mode sits in the top two bits, so the shift leaves it alone to compare with the 2
    // set above.
    EXPECT_EQ(node.flags >> kSceneNodeShadowModeShift, 2u);
    EXPECT_EQ(node.remapIndex, -1);
    EXPECT_EQ(list.GetBounds()[0].m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(list.GetBounds()[0].m_Extent, Vector3f(4, 5, 6));
}

TEST(IntermediateRendererList, LockedListRefusesWithErrorAndLeavesTheRendererToTheCaller)
{
    int destroyed = 0;
    IntermediateRendererList list;
    // On the stack on purpose: had the list taken it, the list's destructor would delete an object
    // that was never allocated with new.
    CountedDraw draw(&destroyed);
    list.Lock();
    LogRecorder log;
    list.Add(&draw);
    list.Unlock();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(log.WithPrefix("Unable to add Renderer to the Scene after Culling.").size(), 1u);
    EXPECT_EQ(destroyed, 0);
}

TEST(IntermediateRendererList, ClearFromDestroysTheTailOnly)
{
    int destroyed = 0;
    IntermediateRendererList list;
    for (int i = 0; i < 5; ++i)
        list.Add(new CountedDraw(&destroyed));

    // An index equal to the count and one past it both take the early return.
    list.ClearFrom(5);
    list.ClearFrom(9);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(list.GetCount(), 5u);

    // Draws 3 and 4 go, while 0 to 2 stay queued.
    list.ClearFrom(3);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.GetCount(), 3u);
    list.ClearFrom(0);
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(IntermediateRendererRegistry, EveryCameraIdHoldsItsOwnList)
{
    int destroyed = 0;
    IntermediateRendererRegistry registry;
    // The ids that a hash table might reserve for its empty and deleted markers included.
    const int32_t ids[] = { -1, -2, 0, 42 };
    for (int32_t id : ids)
    {
        IntermediateRendererList* list = registry.GetOrCreateList(id);
        ASSERT_NE(list, nullptr) << id;
        // A second request must find the stored list rather than replace it.
        EXPECT_EQ(registry.GetOrCreateList(id), list) << id;
        list->Add(new CountedDraw(&destroyed));
    }
    EXPECT_EQ(registry.GetListCount(), 4u);
    for (int32_t id : ids)
        EXPECT_EQ(registry.FindList(id)->GetCount(), 1u) << id;
    // Looking up an id that was never requested gives null and adds no entry.
    EXPECT_EQ(registry.FindList(7), nullptr);

    // Only one of the four draws dies: -1 and -2 are different keys, so the neighbour keeps its
    // draw.
    registry.ClearCameraList(-1, 0);
    EXPECT_EQ(registry.FindList(-1)->GetCount(), 0u);
    EXPECT_EQ(registry.FindList(-2)->GetCount(), 1u);
    EXPECT_EQ(destroyed, 1);
}

TEST(IntermediateRendererRegistry, DrawForACameraThatNeverRendersDiesAtTheNextClear)
{
    int destroyed = 0;
    IntermediateRendererRegistry registry;
    registry.GetOrCreateList(11)->Add(new CountedDraw(&destroyed));
    registry.GetOrCreateList(12)->Add(new CountedDraw(&destroyed));
    registry.ClearCameraList(11, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(registry.FindList(12)->GetCount(), 1u);

    registry.ClearAllLists();
    EXPECT_EQ(destroyed, 2);
    // Both lists are empty now but stay registered for reuse.
    EXPECT_EQ(registry.GetListCount(), 2u);
}

TEST(IntermediateRendererRegistry, RemovingACameraDestroysItsDrawsAtOnce)
{
    int destroyed = 0;
    {
        IntermediateRendererRegistry registry;
        registry.GetOrCreateList(5)->Add(new CountedDraw(&destroyed));
        registry.GetOrCreateList(6)->Add(new CountedDraw(&destroyed));
        registry.RemoveCamera(5);
        // Camera 99 has no list, so this returns early and the counts below do not change.
        registry.RemoveCamera(99);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(registry.FindList(5), nullptr);
        EXPECT_EQ(registry.GetListCount(), 1u);
    }
    // The registry's own destruction drops what is left.
    EXPECT_EQ(destroyed, 2);
}

TEST(IntermediateRendererRegistry, TheEngineMadeOneAtStartUp)
{
    // Relies on the engine's static init callbacks having run before the tests.
    EXPECT_NE(GetIntermediateRendererManager(), nullptr);
}
