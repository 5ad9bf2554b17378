/*
 * Checks the overlay layout arithmetic, the view's defaults, stepping through renderers and timed
 * cycling. The fixture fills the scene's GI mapping by hand with real mesh renderers, because
 * stepping accepts a candidate only if its instance id resolves. The tests use their own
 * GIDebugView objects and pass the time in, so neither the registered view nor the clock affects
 * the results.
 */
#include "Runtime/GI/Enlighten/Debug/GIDebugView.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Three GI renderers of two systems in the scene GI mapping.
class GIDebugViewTest : public ::testing::Test
{
protected:
    GIDebugViewTest()
    {
        // Running a view does nothing without the runtime manager, so it is created here unless it
        // already exists.
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        EnlightenSceneMapping& mapping = m_Lightmaps.Get().GetEnlightenSceneMapping();
        for (int32_t system = 0; system < 2; ++system)
        {
            EnlightenSystemInformation information;
            // The GUIDs become 100 and 101, which lets a test tell from the first word which
            // system a step selected.
            information.inputSystemHash.hashData.u64[0] = uint64_t(100 + system);
            information.inputSystemHash.hashData.u64[1] = 0;
            mapping.m_Systems.push_back(information);
        }
        for (int32_t i = 0; i < 3; ++i)
        {
            GameObject* gameObject = MakeGameObject("Renderer");
            m_Created.push_back(gameObject);
            EnlightenRendererInformation renderer;
            renderer.renderer = AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr)->GetInstanceID();
            // Renderers 0 and 1 belong to system 0, renderer 2 to system 1.
            renderer.systemId = i == 2 ? 1 : 0;
            mapping.m_Renderers.push_back(renderer);
        }
        // The renderers were pushed straight into the list, so the lookup index is built after the
        // last one.
        mapping.BuildRendererIndex();
    }
    // A destructor's body runs before the members are destroyed, so the renderers go while the
    // lightmap settings still exist.
    ~GIDebugViewTest() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }
    int32_t RendererID(int32_t index) { return m_Lightmaps.Get().GetEnlightenSceneMapping().m_Renderers[size_t(index)].renderer; }

    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    std::vector<GameObject*> m_Created;
};
}

TEST(GIDebugOverlay, TheTextureFitsTheScreenInsideItsFrame)
{
    const struct
    {
        int32_t width, height;
        float scale;
        int32_t shownWidth, shownHeight;
    } cases[] = { { 64, 64, 1.0f, 630, 630 }, { 128, 64, 1.0f, 1126, 563 }, { 64, 64, 0.0f, 64, 64 }, { 32, 16, -1.0f, 32, 16 } };
    for (const auto& test : cases)
    {
        const GIDebugOverlayLayout layout = ComputeGIDebugOverlayLayout(1136, 640, test.width, test.height, test.scale);
        EXPECT_EQ(layout.texture.x, 5);
        EXPECT_EQ(layout.texture.y, 5);
        EXPECT_EQ(layout.texture.width, test.shownWidth) << test.width << "x" << test.height;
        EXPECT_EQ(layout.texture.height, test.shownHeight) << test.width << "x" << test.height;
        EXPECT_EQ(layout.frame.x, 4);
        EXPECT_EQ(layout.frame.y, 4);
        EXPECT_EQ(layout.frame.width, test.shownWidth + 2);
        EXPECT_EQ(layout.frame.height, test.shownHeight + 2);
    }
}

TEST_F(GIDebugViewTest, AsCreatedTheViewIsInertAndWaitsForATarget)
{
    ASSERT_TRUE(HasGIDebugView()) << "made by the static-init registry";
    const GIDebugView fresh;
    EXPECT_EQ(fresh.target, 0);
    EXPECT_EQ(fresh.textureType, 3);
    EXPECT_EQ(fresh.interval, 2.0f);
    EXPECT_EQ(fresh.enabled, 0);
    GIDebugView view;
    // The time is past nextTime, but enabled is 0, so no target is chosen and the run ends before
    // a texture is fetched.
    RunGIDebugViewAt(view, 10.0);
    EXPECT_EQ(view.target, 0);
    EXPECT_EQ(view.texture, 0);
}

TEST_F(GIDebugViewTest, SteppingWalksTheScenesRenderersAndWraps)
{
    GIDebugView view;
    // A new view has index 0 and the step is added before choosing, so the first target is
    // candidate 1; candidate 0 comes up after wrapping.
    StepGIDebugViewTarget(view, 1);
    EXPECT_EQ(view.index, 1);
    EXPECT_EQ(view.target, RendererID(1));
    StepGIDebugViewTarget(view, 1);
    EXPECT_EQ(view.index, 2);
    // Renderer 2 is the one in the second system, so the GUID has to change along with the target.
    EXPECT_EQ(view.systemGuid.hashData.u64[0], 101u);
    StepGIDebugViewTarget(view, 1);
    EXPECT_EQ(view.index, 0) << "from the last candidate back to the first";
    EXPECT_EQ(view.target, RendererID(0));
    // Stepping back from 0 gives -1, which wraps to 2.
    StepGIDebugViewTarget(view, -1);
    EXPECT_EQ(view.index, 2);

    m_Lightmaps.Get().GetEnlightenSceneMapping().m_Renderers.clear();
    StepGIDebugViewTarget(view, 1);
    EXPECT_EQ(view.index, 2) << "no candidates: the target stays";
    EXPECT_EQ(view.target, RendererID(2));
}

TEST_F(GIDebugViewTest, CyclingStepsOncePerInterval)
{
    GIDebugView view;
    view.enabled = 1;
    // 0.5 is past the initial nextTime of 0, so the first run steps at once and sets the next time
    // to 0.5 + 2 = 2.5.
    RunGIDebugViewAt(view, 0.5);
    EXPECT_EQ(view.index, 1);
    EXPECT_EQ(view.nextTime, 2.5);
    RunGIDebugViewAt(view, 2.0);
    EXPECT_EQ(view.index, 1) << "before the next time";
    // 2.6 is past 2.5, so this run steps and moves the next time to about 4.6.
    RunGIDebugViewAt(view, 2.6);
    EXPECT_EQ(view.index, 2);

    view.cyclingBlocked = 1;
    // The time is well past 4.6, so only the blocking byte can hold the index at 2.
    RunGIDebugViewAt(view, 10.0);
    EXPECT_EQ(view.index, 2) << "the byte after enabled must stay 0";

    // Without a runtime manager nothing happens, even with a target.
    view.cyclingBlocked = 0;
    // With the byte cleared and 20 past the next time, a step would be due; the absent manager is
    // the one thing that prevents it.
    DestroyEnlightenRuntime();
    RunGIDebugViewAt(view, 20.0);
    EXPECT_EQ(view.index, 2);
    // Leaves the runtime in place, as the fixture's constructor does.
    CreateEnlightenRuntime();
}
