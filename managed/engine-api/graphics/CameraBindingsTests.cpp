/*
 * Checks the managed camera members against the native camera behind them. A test makes real game
 * objects with camera components, wraps a camera to get its managed object, and compares what the
 * managed call answers with native values or expected lists. The fixture keeps the made objects in
 * m_Made and destroys them after the test, so a test that destroys one itself must also take it
 * out of that list. Error cases run through DescribeRaised and compare the text of the exception.
 */
#include "Runtime/Export/CameraBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Camera.h"

namespace
{
using ManagedCamera = VorelEngine::Camera;

// Supplies the managed runtime setup, camera creation and cleanup that the tests share.
class CameraBindingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Cameras left alive would show up in the next test's enumeration. Each pointer still
        // listed must be live, as it is destroyed here without a check. TearDown runs before the
        // members are destroyed, so m_Manager still exists at this point.
        for (::GameObject* made : m_Made)
            DestroyObjectImmediate(made);
    }

    ::Camera* MakeCamera(const char* name)
    {
        // The null pointer ends the variable list of component names.
        m_Made.push_back(CreateGameObject(name, "Transform", "Camera", nullptr));
        return static_cast<::Camera*>(m_Made.back()->QueryComponentByType(&::Camera::s_TypeRecord));
    }

    // The wrapper object is viewed as the managed camera type. Wrapping the same live camera again
    // yields the same object, which lets tests compare cameras by pointer.
    static ManagedCamera* Wrap(::Camera* camera) { return reinterpret_cast<ManagedCamera*>(GetOrCreateScriptingWrapper(camera)); }

    // The names of the cameras the managed enumeration reports, in its order.
    static std::vector<std::string> AllCameraNames()
    {
        // Sizing the array from the current count is what gets it past the length check in
        // GetAllCameras.
        OrvaneArrayOf<ManagedCamera*>* cameras = OrvaneNewArrayOf<ManagedCamera*>(ManagedCamera::GetAllCamerasCount());
        const int32_t count = ManagedCamera::GetAllCameras(cameras);
        std::vector<std::string> names;
        // The loop is bounded by the returned count, and m_CachedPtr leads from each managed
        // object back to its native camera.
        for (int32_t index = 0; index < count; ++index)
            names.push_back(static_cast<::Camera*>(cameras->Elements()[index]->m_CachedPtr)->GetGameObject().GetName());
        return names;
    }

    ScopedFixtureMonoManager m_Manager;
    std::vector<::GameObject*> m_Made;
};

TEST_F(CameraBindingsTest, AllCamerasAreTheEnabledCamerasOnActiveObjectsInOrderOfJoining)
{
    // Cameras that exist before the test are recorded so that only the new ones are compared.
    const std::vector<std::string> before = AllCameraNames();
    ::Camera* first = MakeCamera("First");
    ::Camera* second = MakeCamera("Second");
    ::Camera* third = MakeCamera("Third");
    auto joined = [&] {
        std::vector<std::string> names = AllCameraNames();
        // Drops the earlier cameras from the front: with 2 before and 5 now, the last 3 remain.
        // The min keeps the erase inside the vector if fewer names come back than before.
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(before.size(), names.size())));
        return names;
    };
    EXPECT_EQ(joined(), (std::vector<std::string> { "First", "Second", "Third" }));

    // Two ways of leaving the list are covered: disabling the component and deactivating its
    // object.
    second->SetEnabled(false);
    third->GetGameObject().SetActive(false);
    EXPECT_EQ(joined(), (std::vector<std::string> { "First" }));
    // The order of these two calls matters. Second rejoins before Third, which gives the expected
    // order; swapping them would put Third ahead.
    second->SetEnabled(true);
    third->GetGameObject().SetActive(true);
    EXPECT_EQ(joined(), (std::vector<std::string> { "First", "Second", "Third" })) << "re-enabled cameras join at the end";

    DestroyObjectImmediate(&first->GetGameObject());
    // First was made first, so its entry is at the front; leaving it would make TearDown destroy
    // the object twice.
    m_Made.erase(m_Made.begin());
    EXPECT_EQ(joined(), (std::vector<std::string> { "Second", "Third" }));
}

TEST_F(CameraBindingsTest, AllCamerasNeedsAnArrayAndWritesOnlyTheCameras)
{
    // rfind with position 0 can only match at the start, so this tests the exception type and
    // leaves the message open.
    EXPECT_EQ(DescribeRaised([] { ManagedCamera::GetAllCamerasImpl(nullptr); }).rfind("System.ArgumentNullException", 0), 0u);

    ::Camera* camera = MakeCamera("Only");
    const int32_t count = ManagedCamera::GetAllCamerasCount();
    OrvaneArrayOf<ManagedCamera*>* longer = OrvaneNewArrayOf<ManagedCamera*>(count + 1);
    // The extra slot gets a known non-null value, so a write past the cameras, even of null, would
    // be noticed. With a count of 1, index 0 is the camera's and index 1 is this marker.
    longer->Elements()[count] = Wrap(camera);
    EXPECT_EQ(ManagedCamera::GetAllCamerasImpl(longer), count);
    EXPECT_EQ(longer->Elements()[count - 1], Wrap(camera)) << "the newest camera is last";
    EXPECT_EQ(longer->Elements()[count], Wrap(camera)) << "elements past the cameras are kept";
}

TEST_F(CameraBindingsTest, TargetDisplayIsZeroForALiveCamera)
{
    ::Camera* camera = MakeCamera("Viewer");
    // The wrapper is taken while the camera lives, because the last check calls through it after
    // the native object is gone.
    ManagedCamera* managed = Wrap(camera);
    EXPECT_EQ(managed->get_targetDisplay(), 0);
    DestroyObjectImmediate(&camera->GetGameObject());
    m_Made.clear();
    // The whole text is compared here, so the exception must also carry an empty message.
    EXPECT_EQ(DescribeRaised([&] { managed->get_targetDisplay(); }), "System.NullReferenceException: ");
}
// The members the mouse-event dispatch reads answer the camera's own values; a dead camera raises.
TEST_F(CameraBindingsTest, DispatchMembersAnswerTheCamerasValues)
{
    ::Camera* camera = MakeCamera("Pointer");
    // The two masks differ, as do the plane distances below, so a getter bound to the wrong
    // property would fail.
    camera->SetCullingMask(0x0F);
    camera->SetEventMask(0x05);
    camera->SetClearFlags(2);
    camera->SetNear(0.5f);
    camera->SetFar(250.0f);
    ManagedCamera* managed = Wrap(camera);
    EXPECT_EQ(managed->get_cullingMask(), 0x0F);
    EXPECT_EQ(managed->get_eventMask(), 0x05);
    EXPECT_EQ(managed->get_clearFlags(), 2);
    EXPECT_EQ(managed->get_nearClipPlane(), 0.5f);
    EXPECT_EQ(managed->get_farClipPlane(), 250.0f);
    EXPECT_EQ(managed->get_targetTexture(), nullptr);

    const VorelEngine::Rect rect = managed->get_pixelRect();
    const Rectf native = camera->GetScreenViewportRect();
    EXPECT_EQ(rect.m_Width, native.width);
    EXPECT_EQ(rect.m_Height, native.height);

    const Ray expected = camera->ScreenPointToRay(Vector2f(10.0f, 20.0f));
    // The z of 123 has no counterpart in the native call above, so matching directions also show
    // that it is ignored.
    const VorelEngine::Ray ray = managed->ScreenPointToRay(VorelEngine::Vector3 { 10.0f, 20.0f, 123.0f }, ManagedCamera::MonoOrStereoscopicEye_Mono);
    EXPECT_EQ(ray.m_Direction.x, expected.direction.x);
    EXPECT_EQ(ray.m_Direction.z, expected.direction.z);

    DestroyObjectImmediate(&camera->GetGameObject());
    m_Made.clear();
    EXPECT_EQ(DescribeRaised([&] { managed->get_cullingMask(); }), "System.NullReferenceException: ");
}
}

namespace
{
TEST_F(CameraBindingsTest, GetAllCamerasChecksTheArrayLength)
{
    ::Camera* camera = MakeCamera("Counted");
    // The count includes the camera just made, so it is at least 1 and count - 1 below is a valid
    // length, possibly 0.
    const int32_t count = ManagedCamera::GetAllCamerasCount();
    EXPECT_EQ(ManagedCamera::get_allCamerasCount(), count);

    OrvaneArrayOf<ManagedCamera*>* exact = OrvaneNewArrayOf<ManagedCamera*>(count);
    EXPECT_EQ(ManagedCamera::GetAllCameras(exact), count);
    EXPECT_EQ(exact->Elements()[count - 1], Wrap(camera));

    OrvaneArrayOf<ManagedCamera*>* shorter = OrvaneNewArrayOf<ManagedCamera*>(count - 1);
    EXPECT_EQ(DescribeRaised([&] { ManagedCamera::GetAllCameras(shorter); }).rfind("System.ArgumentException", 0), 0u);
    // Entries still null show that the length check raised before anything was filled in.
    for (int32_t index = 0; index < count - 1; ++index)
        EXPECT_EQ(shorter->Elements()[index], nullptr) << "untouched";
    // The binding itself never writes past the array it is given.
    EXPECT_EQ(ManagedCamera::GetAllCamerasImpl(shorter), count - 1);

    // The wrapper reports a null array as a null reference, unlike the binding, which raises
    // ArgumentNullException.
    EXPECT_EQ(DescribeRaised([] { ManagedCamera::GetAllCameras(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(CameraBindingsTest, MainIsTheEnabledCameraOnAnActiveMainCameraObject)
{
    ::Camera* camera = MakeCamera("Main");
    // This also requires that no other camera already qualifies as main when the test starts.
    EXPECT_EQ(ManagedCamera::get_main(), nullptr) << "untagged";
    camera->GetGameObject().SetTag(kMainCameraTag);
    EXPECT_EQ(ManagedCamera::get_main(), Wrap(camera));
    camera->SetEnabled(false);
    EXPECT_EQ(ManagedCamera::get_main(), nullptr);
    // Enabling the camera again leaves the inactive object as the only reason for the next null.
    camera->SetEnabled(true);
    camera->GetGameObject().SetActive(false);
    EXPECT_EQ(ManagedCamera::get_main(), nullptr);
}

TEST_F(CameraBindingsTest, ConversionsAndSettingsMatchTheNativeCamera)
{
    ::Camera* camera = MakeCamera("Converter");
    ManagedCamera* managed = Wrap(camera);
    managed->set_fieldOfView(35.0f);
    EXPECT_EQ(camera->GetFov(), 35.0f);
    EXPECT_EQ(managed->get_fieldOfView(), 35.0f);
    EXPECT_EQ(managed->get_depth(), camera->GetDepth());
    // Only motion vectors (4) are requested, yet the mode reads back as 4 | 1 = 5.
    managed->set_depthTextureMode(VorelEngine::DepthTextureMode_MotionVectors);
    EXPECT_EQ(managed->get_depthTextureMode(), VorelEngine::DepthTextureMode_MotionVectors | VorelEngine::DepthTextureMode_Depth)
        << "motion vectors bring depth";

    const Vector3f world(1.0f, 2.0f, 10.0f);
    // The native result is computed after the field of view was changed, so both sides project
    // with the same settings.
    const Vector3f screen = camera->WorldToScreenPoint(world);
    const VorelEngine::Vector3 managedScreen = managed->WorldToScreenPoint(VorelEngine::Vector3 {world.x, world.y, world.z});
    EXPECT_EQ(managedScreen.x, screen.x);
    EXPECT_EQ(managedScreen.z, screen.z);
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(320.0f, 240.0f, 5.0f));
    EXPECT_EQ(managed->ScreenToViewportPoint(VorelEngine::Vector3 {320.0f, 240.0f, 5.0f}).y, viewport.y);

    // A tap's depth does not matter to its ray.
    const VorelEngine::Ray deep = managed->ScreenPointToRay(VorelEngine::Vector3 {10.0f, 20.0f, 123.0f});
    const VorelEngine::Ray flat = managed->ScreenPointToRay(VorelEngine::Vector3 {10.0f, 20.0f, 0.0f});
    // Comparing bytes covers the whole ray, origin as well as direction, and demands exact
    // equality.
    EXPECT_EQ(std::memcmp(&deep, &flat, sizeof(deep)), 0);
}
}
