/*
 * Exercises the graphic raycaster on a small canvas, with the platform's display query and the 3D
 * physics query replaced by functions that answer from static variables. Each test arranges
 * graphics, runs a pass so that they receive depths, and then counts or inspects what a cast
 * returns. The cases follow the raycaster's own decisions: priority by canvas mode, depth order,
 * facing, screen bounds and display, and blocker distance. The static variables outlive a test, so
 * the fixture resets the display ones before each test.
 */
#include "managed/ui-package/events/raycasters/UiGraphicRaycaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/raycasters/UiPhysicsQueryCache.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"

namespace
{
using VorelEngine::Quaternion;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::UI::RaycastResult;
using VorelEngine::UI::UiGraphic;
using VorelEngine::UI::UiGraphicRaycaster;
using VorelEngine::UI::UiPhysicsQueryCache;
using VorelEngine::UI::UiPointerEventData;
using VorelEngine::UI::UiRaycasterBase;

constexpr int32_t kScreenWidth = 200;
constexpr int32_t kScreenHeight = 100;

// The blocker distance the stand-in physics query reports; infinity for none.
float s_BlockerDistance = std::numeric_limits<float>::infinity();
// Ignores the ray, reach and layers, so only s_BlockerDistance decides. An infinite distance
// counts as no hit.
bool BlockerAt(VorelEngine::Ray, VorelEngine::RaycastHit* hit, float, int32_t)
{
    *hit = {};
    hit->m_Distance = s_BlockerDistance;
    return std::isfinite(s_BlockerDistance);
}

// The display the stand-in display query reports every point on; 0 stands for a platform
// without display reporting.
int32_t s_ReportedDisplay = 0;
int32_t s_DisplayQueries = 0;
// For display 0 the relative position is zeroed as well, which sends CastRay down its branch for
// platforms without displays. For other displays the position passes through unchanged.
int32_t ReportDisplay(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    ++s_DisplayQueries;
    *relativeX = s_ReportedDisplay != 0 ? x : 0;
    *relativeY = s_ReportedDisplay != 0 ? y : 0;
    return s_ReportedDisplay;
}
using RelativeMouseAtCall = InternalCallFake<"VorelEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
    int32_t (*)(int32_t, int32_t, int32_t*, int32_t*)>;
const RelativeMouseAtCall kRelativeMouseAtCall;

// An overlay canvas of 100 x 100 pixels on a 200 x 100 screen with a graphic raycaster, and a
// pointer at the canvas centre.
class UiGraphicRaycasterTest : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override
    {
        // The base scene must be set up first, since the canvas and the raycaster are created in
        // it.
        UiGraphicTestScene::SetUp();
        s_ReportedDisplay = 0;
        s_DisplayQueries = 0;
        canvas = MakeCanvas("Canvas");
        // Centred at (50, 50), the 100-pixel canvas covers 0 to 100 on both axes, the left half of
        // the screen.
        canvas->get_transform()->set_position(Vector3 { 50.0f, 50.0f, 0.0f });
        raycaster = Add<UiGraphicRaycaster>(canvas->get_gameObject());
        pointer = OrvaneNew<UiPointerEventData>();
        pointer->ctor(nullptr);
        pointer->SetScreenPosition(Vector2 { 50.0f, 50.0f });
        results = UiRaycasterBase::ResultList::New();
    }

    // The native canvas behind the managed one, used to change settings such as the render mode
    // and sorting order directly.
    UI::Canvas& Native() { return *static_cast<UI::Canvas*>(canvas->m_CachedPtr); }

    int32_t Cast()
    {
        // CastRay only appends, so clearing makes the returned count belong to this cast alone.
        results->Clear();
        raycaster->CastRay(pointer, results);
        return results->get_Count();
    }

    ScopedScreenManager screen { kScreenWidth, kScreenHeight };
    RelativeMouseAtCall::Scope displayQuery { &ReportDisplay };
    VorelEngine::Canvas* canvas = nullptr;
    UiGraphicRaycaster* raycaster = nullptr;
    UiPointerEventData* pointer = nullptr;
    UiRaycasterBase::ResultList* results = nullptr;
};

TEST_F(UiGraphicRaycasterTest, OverlayCanvasesRankByTheirSortingOrderAndOthersLowest)
{
    Native().SetSortingOrder(7);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), 7);
    EXPECT_EQ(raycaster->get_renderOrderPriority(), canvas->get_rootCanvas()->get_renderOrder());
    EXPECT_EQ(raycaster->GetEventCamera(), nullptr);
    // Everything above relies on the canvas starting in overlay mode. From here on the same canvas
    // must rank lowest.
    Native().SetRenderMode(UI::kRenderModeWorldSpace);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), UiRaycasterBase::kLowestPriority);
    EXPECT_EQ(raycaster->get_renderOrderPriority(), UiRaycasterBase::kLowestPriority);
}

TEST_F(UiGraphicRaycasterTest, GraphicsAtOnePlaceComeDeepestFirstAndUndrawnOnesNever)
{
    UiGraphic* lower = MakeGraphic("Lower", canvas->get_gameObject());
    UiGraphic* upper = MakeGraphic("Upper", canvas->get_gameObject());
    // Belongs to the same canvas but is moved 30 units aside, off the pointer, so the count of 2
    // below also proves the rectangle test.
    MakeGraphic("Elsewhere", canvas->get_gameObject())->get_transform()->set_localPosition(Vector3 { 30.0f, 0.0f, 0.0f });
    RunPass();
    // Establishes the order that the next checks depend on: the graphic made later is the deeper
    // one.
    ASSERT_GT(upper->GetDepth(), lower->GetDepth());
    ASSERT_EQ(Cast(), 2);
    EXPECT_EQ(results->get_Item(0).GetGameObject(), upper->get_gameObject());
    EXPECT_EQ(results->get_Item(1).GetGameObject(), lower->get_gameObject());
    for (int32_t i = 0; i < 2; ++i)
    {
        const RaycastResult hit = results->get_Item(i);
        // The list was empty before the cast, so the append indexes run 0, 1.
        EXPECT_EQ(hit.appendIndex, static_cast<float>(i));
        EXPECT_EQ(hit.hitDistance, 0.0f);
        EXPECT_EQ(hit.raycaster, raycaster);
        EXPECT_EQ(hit.screenPoint.x, 50.0f);
    }
    EXPECT_EQ(results->get_Item(0).graphicDepth, upper->GetDepth());

    // Not drawn yet: no depth, never reported.
    UiGraphic* fresh = MakeGraphic("Fresh", canvas->get_gameObject());
    // No pass has run since it was made, so it still has depth -1 and CollectHits passes over it,
    // although it lies under the pointer.
    ASSERT_EQ(fresh->GetDepth(), -1);
    EXPECT_EQ(Cast(), 2);
    EXPECT_NE(results->get_Item(0).GetGameObject(), fresh->get_gameObject());
}

TEST_F(UiGraphicRaycasterTest, WithoutACameraGraphicsTurnedAwayAreSkipped)
{
    UiGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    RunPass();
    struct Case
    {
        float yaw;
        bool skipBackFacing;
        int32_t hits;
    };
    // Without a camera the test is the cosine of the yaw: 89 degrees gives about 0.017, just
    // enough to be hit, while 180 gives -1 and is hit only when back faces are not skipped.
    const Case kCases[] = { { 0.0f, true, 1 }, { 89.0f, true, 1 }, { 180.0f, true, 0 }, { 180.0f, false, 1 } };
    for (const Case& each : kCases)
    {
        graphic->get_transform()->set_localRotation(Quaternion::Euler(0.0f, each.yaw, 0.0f));
        raycaster->SetSkipBackFacing(each.skipBackFacing);
        EXPECT_EQ(Cast(), each.hits) << each.yaw << " " << each.skipBackFacing;
    }
}

TEST_F(UiGraphicRaycasterTest, OutsideTheScreenOrOnAnotherDisplayNothingIsHit)
{
    MakeGraphic("Graphic", canvas->get_gameObject());
    RunPass();
    // Shows that the graphic can be hit at all, so the zeros that follow come from the changed
    // position or display.
    ASSERT_EQ(Cast(), 1);
    // 101 / 100 = 1.01 lies just outside the viewport range.
    pointer->SetScreenPosition(Vector2 { 50.0f, 101.0f });
    EXPECT_EQ(Cast(), 0) << "above the screen";
    pointer->SetScreenPosition(Vector2 { 50.0f, 50.0f });
    EXPECT_NE(s_DisplayQueries, 0) << "the raycaster asks the platform which display the event is on";

    // The canvas still targets display 0, so the reported 1 does not match. Retargeting the canvas
    // makes the two equal again.
    s_ReportedDisplay = 1;
    EXPECT_EQ(Cast(), 0) << "an event of display 1";
    Native().SetTargetDisplay(1);
    EXPECT_EQ(Cast(), 1) << "the canvas shows on display 1";
}

TEST_F(UiGraphicRaycasterTest, PhysicsInFrontOfACameraCanvasBlocksFromItsDistanceOn)
{
    VorelEngine::GameObject* cameraObject = MakeObject("Camera");
    VorelEngine::Camera* camera = Add<VorelEngine::Camera>(cameraObject);
    Native().SetRenderMode(UI::kRenderModeWorldSpace);
    Native().SetCamera(static_cast<::Camera*>(camera->m_CachedPtr));
    // Its centre, where the graphic sits, on the camera's axis 10 units away.
    canvas->get_transform()->set_position(Vector3 { 0.0f, 0.0f, 10.0f });
    UiGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    RunPass();
    // The middle of the screen, (100, 50), sends the ray along the camera's axis, straight at the
    // graphic.
    pointer->SetScreenPosition(Vector2 { kScreenWidth / 2.0f, kScreenHeight / 2.0f });
    ASSERT_EQ(raycaster->GetEventCamera(), camera);
    ASSERT_EQ(Cast(), 1);
    const float distance = results->get_Item(0).hitDistance;
    // The ray starts on the near plane, not at the camera: a near plane of 0.3 would give 9.7.
    EXPECT_NEAR(distance, 10.0f - camera->get_nearClipPlane(), 1e-3f);
    EXPECT_EQ(results->get_Item(0).GetGameObject(), graphic->get_gameObject());

    UiPhysicsQueryCache* queries = UiPhysicsQueryCache::Shared();
    // The cache is shared, so its pointers are copied here and put back before the results are
    // checked. That is why the three counts are kept in locals.
    const UiPhysicsQueryCache saved = *queries;
    queries->m_RayFirstHit = &BlockerAt;
    raycaster->SetBlockers(VorelEngine::UI::Block3D);
    s_BlockerDistance = distance;
    const int32_t atTheGraphic = Cast();
    // The next larger float, the smallest step by which the blocker can lie behind the graphic.
    s_BlockerDistance = std::nextafter(distance, std::numeric_limits<float>::infinity());
    const int32_t justBehind = Cast();
    raycaster->SetBlockers(VorelEngine::UI::Block2D);
    // At distance 0 the 3D query would hide everything, so a hit proves that Block2D never
    // consults it.
    s_BlockerDistance = 0.0f;
    const int32_t onlyFlatBlockers = Cast();
    *queries = saved;
    EXPECT_EQ(atTheGraphic, 0) << "a blocker exactly at the graphic hides it";
    EXPECT_EQ(justBehind, 1);
    EXPECT_EQ(onlyFlatBlockers, 1) << "there are no 2D queries to block with";
}
}
