/*
 * Casts real physics rays from a camera at boxes on its axis and checks the order, distances and
 * number of the results. The fixture supplies the screen and physics managers, the camera with its
 * raycaster, a pointer at the centre of the screen and a result list. Most tests call CastRay
 * directly, which appends to that list, so they clear it or count on from what it holds. Others
 * check the raycaster registry, the query cache, the ray's reach and the ranking of two cameras by
 * the event system.
 */
#include "managed/ui-package/events/raycasters/PhysicsRaycaster.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/Physics2DRaycaster.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/raycasters/UiPhysicsQueryCache.h"
#include "managed/ui-package/events/raycasters/UiRaycasterRegistry.h"

namespace
{
using VorelEngine::Camera;
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::UI::Physics2DRaycaster;
using VorelEngine::UI::PhysicsRaycaster;
using VorelEngine::UI::RaycastResult;
using VorelEngine::UI::UiPhysicsQueryCache;
using VorelEngine::UI::UiPointerEventData;
using VorelEngine::UI::UiRaycasterBase;
using VorelEngine::UI::UiRaycasterRegistry;

constexpr int32_t kScreenWidth = 200;
constexpr int32_t kScreenHeight = 100;

// A camera at the origin looking along +z over a 200 x 100 pixel screen, with a physics raycaster
// on it, and boxes on the camera's axis.
class PhysicsRaycasterTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        cameraObject = MakeObject("Camera");
        camera = Add<Camera>(cameraObject);
        raycaster = Add<PhysicsRaycaster>(cameraObject);
        pointer = OrvaneNew<UiPointerEventData>();
        pointer->ctor(nullptr);
        // The centre, (100, 50), puts the ray on the camera's axis, where AddBox places its boxes.
        pointer->SetScreenPosition(Vector2 { kScreenWidth / 2.0f, kScreenHeight / 2.0f });
        results = UiRaycasterBase::ResultList::New();
    }

    void TearDown() override
    {
        // The managers are members and outlive this call, so the objects go while physics and the
        // screen still exist.
        DestroyObjects();
        GameSceneTest::TearDown();
    }

    // A unit box whose centre lies z along the camera's axis.
    GameObject* AddBox(float z)
    {
        GameObject* box = MakeObject("Box");
        box->get_transform()->set_position(Vector3 { 0.0f, 0.0f, z });
        // The collider is added on the native side, so the native object is taken from behind the
        // managed one.
        auto* native = static_cast<::GameObject*>(box->m_CachedPtr);
        AddComponentByType(*native, &::BoxCollider::s_TypeRecord, nullptr, nullptr);
        return box;
    }

    // Members are built before SetUp and destroyed after TearDown in reverse order, so physics
    // goes before the screen.
    ScopedScreenManager screen { kScreenWidth, kScreenHeight };
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> physics;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    PhysicsRaycaster* raycaster = nullptr;
    UiPointerEventData* pointer = nullptr;
    UiRaycasterBase::ResultList* results = nullptr;
};

// Counts by identity, so a double registration shows as 2 and a missing one as 0.
int32_t Listed(UiRaycasterBase* raycaster)
{
    int32_t count = 0;
    UiRaycasterRegistry::RaycasterList* all = UiRaycasterRegistry::GetAll();
    for (int32_t i = 0; i < all->get_Count(); ++i)
        count += all->get_Item(i) == reinterpret_cast<OrvaneObject*>(raycaster) ? 1 : 0;
    return count;
}

TEST_F(PhysicsRaycasterTest, ARaycasterIsListedOnceAndOnlyWhileEnabled)
{
    EXPECT_EQ(Listed(raycaster), 1);
    // Enabling has already listed the raycaster, so registering it again must not add a second
    // entry.
    UiRaycasterRegistry::Register(raycaster);
    EXPECT_EQ(Listed(raycaster), 1);
    raycaster->set_enabled(false);
    EXPECT_EQ(Listed(raycaster), 0);
    // Taken once the raycaster is off the list, to show that removing it a second time takes no
    // other entry with it.
    const int32_t others = UiRaycasterRegistry::GetAll()->get_Count();
    UiRaycasterRegistry::Unregister(raycaster);
    EXPECT_EQ(UiRaycasterRegistry::GetAll()->get_Count(), others);
    raycaster->set_enabled(true);
    EXPECT_EQ(Listed(raycaster), 1);
}

TEST_F(PhysicsRaycasterTest, HitsComeNearestFirstAndABufferKeepsOnlyItsSize)
{
    // Added far to near, so the query's own order is not the answer.
    const float depths[] = { 20.0f, 17.0f, 14.0f, 11.0f, 8.0f, 5.0f };
    for (float z : depths)
        AddBox(z);

    raycaster->CastRay(pointer, results);
    ASSERT_EQ(results->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        // The boxes stand 3 apart. Hit 0 is the box at 5, whose face is at 4.5, and hit 5 is the
        // box at 20, whose face is at 4.5 + 15 = 19.5.
        const RaycastResult hit = results->get_Item(i);
        // From the ray's origin on the near plane to each box's front face.
        EXPECT_NEAR(hit.hitDistance, 4.5f + 3.0f * i - camera->get_nearClipPlane(), 1e-3f) << i;
        EXPECT_EQ(hit.appendIndex, static_cast<float>(i));
        EXPECT_EQ(hit.raycaster, raycaster);
        EXPECT_NE(hit.GetGameObject(), nullptr);
        EXPECT_EQ(hit.graphicDepth, 0);
        // The faces that are hit look back at the camera, against its +z view.
        EXPECT_NEAR(hit.worldNormal.z, -1.0f, 1e-4f);
        EXPECT_EQ(hit.screenPoint.x, kScreenWidth / 2.0f);
    }

    // Six boxes for four places. Which four are kept is left to the query, so only their number
    // and order are checked.
    raycaster->SetHitBufferSize(4);
    results->Clear();
    raycaster->CastRay(pointer, results);
    ASSERT_EQ(results->get_Count(), 4);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_LT(results->get_Item(i - 1).hitDistance, results->get_Item(i).hitDistance) << i;
    EXPECT_EQ(raycaster->m_HitBuffer->Length(), 4);

    // The buffer is made once for its size and kept.
    OrvaneArrayOf<VorelEngine::RaycastHit>* buffer = raycaster->m_HitBuffer;
    // The list is not cleared this time, so the four new results follow the four old ones and
    // their numbering starts at 4.
    raycaster->CastRay(pointer, results);
    EXPECT_EQ(raycaster->m_HitBuffer, buffer);
    EXPECT_EQ(results->get_Count(), 8);
    EXPECT_EQ(results->get_Item(4).appendIndex, 4.0f);
}

TEST_F(PhysicsRaycasterTest, NothingIsAddedOutsideThePixelRectOrWithoutTheQueries)
{
    AddBox(5.0f);
    // x = 200 fails the test x < 0 + 200, so the cast ends before any query is made.
    pointer->SetScreenPosition(Vector2 { static_cast<float>(kScreenWidth), kScreenHeight / 2.0f });
    raycaster->CastRay(pointer, results);
    EXPECT_EQ(results->get_Count(), 0) << "the right edge lies outside";

    pointer->SetScreenPosition(Vector2 { kScreenWidth / 2.0f, kScreenHeight / 2.0f });
    UiPhysicsQueryCache* queries = UiPhysicsQueryCache::Shared();
    // A copy by value, because Shared() gives the one cache that later casts and tests also use.
    const UiPhysicsQueryCache saved = *queries;
    queries->m_RayAllHits = nullptr;
    queries->m_RayHitsInto = nullptr;
    // Records whether the casts log anything: missing queries must be passed over in silence.
    LogRecorder log;
    raycaster->CastRay(pointer, results);
    // A size other than 0 takes the buffered branch, so both checks for a missing query are
    // reached.
    raycaster->SetHitBufferSize(2);
    raycaster->CastRay(pointer, results);
    *queries = saved;
    EXPECT_EQ(results->get_Count(), 0);
    EXPECT_TRUE(log.entries.empty());

    // With the queries back, the same box is hit. This shows that the empty list above came from
    // their absence and not from the scene.
    raycaster->CastRay(pointer, results);
    EXPECT_EQ(results->get_Count(), 1);
}

TEST_F(PhysicsRaycasterTest, TheCacheHasThe3DQueriesOnlyAndRaycastersRankLowest)
{
    UiPhysicsQueryCache* queries = UiPhysicsQueryCache::Shared();
    EXPECT_NE(queries->m_RayFirstHit, nullptr);
    EXPECT_NE(queries->m_RayAllHits, nullptr);
    EXPECT_NE(queries->m_RayHitsInto, nullptr);
    EXPECT_EQ(queries->m_Segment2DHit, nullptr);
    EXPECT_EQ(queries->m_Ray2DAllHits, nullptr);
    EXPECT_EQ(queries->m_Ray2DHitsInto, nullptr);

    // Placed on the same object as the 3D raycaster, so both must find the same camera, and the
    // box added next lies in view of both.
    Physics2DRaycaster* flat = Add<Physics2DRaycaster>(cameraObject);
    AddBox(5.0f);
    flat->CastRay(pointer, results);
    EXPECT_EQ(results->get_Count(), 0);
    for (UiRaycasterBase* each : { static_cast<UiRaycasterBase*>(raycaster), static_cast<UiRaycasterBase*>(flat) })
    {
        EXPECT_EQ(each->get_sortOrderPriority(), UiRaycasterBase::kLowestPriority);
        EXPECT_EQ(each->get_renderOrderPriority(), UiRaycasterBase::kLowestPriority);
        EXPECT_EQ(each->GetEventCamera(), camera);
    }
    EXPECT_EQ(raycaster->GetCameraDepthOrder(), static_cast<int32_t>(camera->get_depth()));
    // Holds because the constructor leaves the layer filter with all bits set.
    EXPECT_EQ(raycaster->EffectiveLayerMask(), camera->get_cullingMask());
}

TEST_F(PhysicsRaycasterTest, TheRayReachesOverTheClipRangeAlongItsDepth)
{
    // Turning +z by 60 degrees about y gives the direction (0.866, 0, 0.5). Dividing the clip
    // range by 0.5 doubles it, hence the factor 2 below.
    cameraObject->get_transform()->set_rotation(VorelEngine::Quaternion::Euler(0.0f, 60.0f, 0.0f));
    VorelEngine::Ray ray {};
    float reach = 0.0f;
    raycaster->BuildPointerRay(pointer, &ray, &reach);
    EXPECT_NEAR(ray.get_direction().z, 0.5f, 1e-4f);
    // The tolerance is wide because dividing a long clip range enlarges small errors in the
    // direction.
    EXPECT_NEAR(reach, (camera->get_farClipPlane() - camera->get_nearClipPlane()) * 2.0f, 1e-1f);
}

TEST_F(PhysicsRaycasterTest, TheDeeperCameraHitsComeFirstEvenFromFurtherAway)
{
    AddBox(5.0f);
    GameObject* backObject = MakeObject("Back Camera");
    // From z = -10 the box's face at 4.5 is 14.5 away, against 4.5 for the first camera, before
    // the near planes are taken off. Sorting by distance alone would put this camera's hit last.
    backObject->get_transform()->set_position(Vector3 { 0.0f, 0.0f, -10.0f });
    Camera* back = Add<Camera>(backObject);
    // The depth is set on the native camera, one above the first camera's, so depth has to decide
    // the order.
    static_cast<::Camera*>(back->m_CachedPtr)->SetDepth(camera->get_depth() + 1.0f);
    PhysicsRaycaster* behind = Add<PhysicsRaycaster>(backObject);
    VorelEngine::UI::EventSystem* system = Add<VorelEngine::UI::EventSystem>(MakeObject("Event System"));

    system->RaycastEverything(pointer, results);
    // One box gives two results, one from each raycaster.
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ(results->get_Item(0).raycaster, behind);
    EXPECT_GT(results->get_Item(0).hitDistance, results->get_Item(1).hitDistance);

    // Disabling takes the raycaster off the registry, so only the first camera's hit is gathered.
    // Had the list not been cleared, it would hold 2 + 1 = 3 results.
    behind->set_enabled(false);
    system->RaycastEverything(pointer, results);
    ASSERT_EQ(results->get_Count(), 1) << "the list is cleared first";
    EXPECT_EQ(results->get_Item(0).raycaster, raycaster);
}
}
