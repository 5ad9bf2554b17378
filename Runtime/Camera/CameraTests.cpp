/*
 * Exercises the camera from its stored fields to what rendering takes from it: defaults and
 * clamping, serialization, projection matrices, shader constants, conversions between screen and
 * world, picking, and the culling data. Most tests build a camera through the fixture, change a
 * few fields and read back the derived values. Tests that depend on the screen size, graphics
 * capabilities, device or settings first put a scoped replacement in place, because the camera
 * reads these from shared state rather than from arguments.
 */
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/CameraProperties.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Owns the game objects made through MakeCamera and destroys them after each test, so a test must
// not destroy such an object itself.
class CameraTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    Camera* MakeCamera(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", "Camera", nullptr);
        m_Created.push_back(gameObject);
        return static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
    }

    // Makes a camera without a game object for the serialization test. It is not recorded in
    // m_Created, so TearDown does not reach it and the caller has to destroy it.
    static Camera* MakeDetachedCamera()
    {
        Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        return camera;
    }

    std::vector<GameObject*> m_Created;
};

// Turns the camera's settings into one line of text, so that two cameras can be compared as
// strings. A field left out here goes unnoticed by a comparison, and %g keeps six significant
// digits, so smaller differences do not show. The returned string is a copy of the local buffer.
std::string DescribeCamera(Camera& c)
{
    const ColorRGBAf& color = c.GetBackgroundColor();
    const Rectf& viewport = c.GetNormalizedViewportRect();
    char text[512];
    snprintf(text, sizeof(text), "%u (%g %g %g %g) %d sensor %g %g shift %g %g focal %g (%g %g %g %g) %g %g %g %d %g %g %x %d %d %d %d %d %d %d %g %g",
        c.GetClearFlags(), color.r, color.g, color.b, color.a, c.GetProjectionMatrixMode(), c.GetSensorSize().x, c.GetSensorSize().y,
        c.GetLensShift().x, c.GetLensShift().y, c.GetFocalLength(), viewport.x, viewport.y, viewport.width, viewport.height, c.GetNear(),
        c.GetFar(), c.GetFov(), c.GetOrthographic(), c.GetOrthographicSize(), c.GetDepth(), c.GetCullingMask(), c.GetRenderingPath(),
        c.GetTargetEye(), c.GetHDR(), c.GetAllowMSAA(), c.GetAllowDynamicResolution(), c.GetForceIntoRT(), c.GetOcclusionCulling(),
        c.GetStereoConvergence(), c.GetStereoSeparation());
    return text;
}

// Counts the queries it answers; never hits anything.
class CountingRaycast : public IRaycast
{
public:
    bool Raycast(const RaycastRay&, uint32_t layerMask, int32_t, RaycastHit&, float) override
    {
        ++calls;
        // Holds the mask of the latest call only, so a test reads it after the one query it cares
        // about.
        lastMask = layerMask;
        return false;
    }
    GameObject* GetGameObject(const RaycastHit&) override { return nullptr; }
    void ParticleCollision(float, const ParticlePacket*, uint32_t, uint32_t, const ParticleCollisionSettings&, dynamic_array<::ParticleCollision>&,
        dynamic_array<ParticleForce>&) override
    {
    }
    void ApplyParticleForces(const ParticleForce*, uint32_t) override {}
    void ParticleTriggerTest(ParticleTriggerPacket*, uint32_t, uint32_t, const int32_t*, uint32_t) override {}
    void RaycastAll(const RaycastRay&, uint32_t, int32_t, float, dynamic_array<RaycastHit>&) override {}

    int calls = 0;
    uint32_t lastMask = 0;
};

// Installs a null device as the global one for the lifetime of the object. Declare it before code
// that reaches GetGfxDevice.
class ScopedNullDevice
{
public:
    ScopedNullDevice() { InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice)); }
    ~ScopedNullDevice() { DestroyGfxDevice(); }

    // Reads a built-in vector from the current global device, so an instance must be alive. The
    // result is a copy, and a later SetCameraShaderParams call does not change it.
    static Vector4f Vector(const char* name)
    {
        int32_t index = -1;
        FindBuiltinVector(name, &index);
        return GetGfxDevice().GetBuiltinParamValues().vectors[index];
    }
};
}

TEST_F(CameraTest, NewCameraHasTheDocumentedDefaults)
{
    Camera* camera = MakeCamera("Defaults");
    EXPECT_EQ(60.0f, camera->GetFov());
    // 0.3 has no exact binary form, so this comparison allows a few units of rounding, while
    // values such as 60 and 1000 are exact and compared as such.
    EXPECT_FLOAT_EQ(0.3f, camera->GetNear());
    EXPECT_EQ(1000.0f, camera->GetFar());
    EXPECT_EQ(5.0f, camera->GetOrthographicSize());
    const Rectf& viewport = camera->GetNormalizedViewportRect();
    EXPECT_EQ(0.0f, viewport.x);
    EXPECT_EQ(1.0f, viewport.width);
    EXPECT_EQ(1.0f, viewport.height);
    EXPECT_EQ(1u, camera->GetClearFlags());
    // The colour channels are 8-bit values over 255: 49, 77 and 121, with an alpha of 0.
    EXPECT_FLOAT_EQ(49.0f / 255.0f, camera->GetBackgroundColor().r);
    EXPECT_FLOAT_EQ(77.0f / 255.0f, camera->GetBackgroundColor().g);
    EXPECT_FLOAT_EQ(121.0f / 255.0f, camera->GetBackgroundColor().b);
    EXPECT_EQ(0.0f, camera->GetBackgroundColor().a);
    // All 32 layer bits are set, so a new camera excludes no layer.
    EXPECT_EQ(0xFFFFFFFFu, camera->GetCullingMask());
    EXPECT_EQ(-1, camera->GetRenderingPath());
    EXPECT_EQ(3, camera->GetTargetEye());
    EXPECT_TRUE(camera->GetHDR());
    EXPECT_TRUE(camera->GetAllowMSAA());
    EXPECT_TRUE(camera->GetOcclusionCulling());
    EXPECT_FLOAT_EQ(0.022f, camera->GetStereoSeparation());
    EXPECT_EQ(10.0f, camera->GetStereoConvergence());
}

TEST_F(CameraTest, SettersClampAndRepair)
{
    Camera* camera = MakeCamera("Setters");
    // The field of view is held between 1 and 179 degrees: 0 is raised to 1 and 200 is lowered to
    // 179.
    camera->SetFov(0.0f);
    EXPECT_EQ(1.0f, camera->GetFov());
    camera->SetFov(200.0f);
    EXPECT_EQ(179.0f, camera->GetFov());

    {
        LogRecorder log;
        // The setter repairs the request instead of refusing it: the mode reads back as 5, and
        // exactly one message naming the camera is logged.
        camera->SetDepthTextureMode(Camera::kDepthTextureMotionVectors);
        EXPECT_EQ(5u, camera->GetDepthTextureMode());
        EXPECT_EQ(1u, log.WithPrefix("Motion vectors require depth texture for camera with name 'Setters'.").size());
    }

    camera->SetProjectionMatrixMode(Camera::kProjectionPhysical);
    // Going orthographic also leaves the physical lens mode, so the two settings cannot contradict
    // each other.
    camera->SetOrthographic(true);
    EXPECT_EQ(Camera::kProjectionImplicit, camera->GetProjectionMatrixMode());

    camera->SetOrthographic(false);
    // With both clip distances at 0 the depth range would be empty. CheckConsistency lifts near to
    // 0.01 and keeps far at 0.02 or more; the small margin below absorbs rounding.
    camera->SetNear(0.0f);
    camera->SetFar(0.0f);
    camera->CheckConsistency();
    EXPECT_FLOAT_EQ(0.01f, camera->GetNear());
    EXPECT_GE(camera->GetFar(), 0.02f - 1e-6f);
}

TEST_F(CameraTest, PhysicalLensDerivesTheFieldOfView)
{
    Camera* camera = MakeCamera("Lens");
    camera->SetAspect(1.5f);
    camera->SetProjectionMatrixMode(Camera::kProjectionPhysical);
    // The vertical angle is twice the arctangent of half the sensor height over the focal length.
    // Half of 24 is 12, and 12 / 50 = 0.24, whose arctangent is about 0.2355 radians; doubled and
    // converted to degrees that is about 26.99.
    const float expected = 2.0f * std::atan(12.0f / 50.0f) * 57.29578f;
    EXPECT_NEAR(26.99f, camera->GetFov(), 0.01f);
    EXPECT_NEAR(expected, camera->GetFov(), 1e-3f);
    EXPECT_NEAR(expected, camera->GetEffectiveFieldOfView(), 1e-3f) << "36 / 1.5 = 24 mm of sensor height";

    // A focal length this short would open the lens past 179 degrees. It is raised to the length
    // that gives exactly that limit: the tangent of 89.5 degrees is about 114.588, so 12 / 114.588
    // is about 0.105.
    camera->SetFocalLength(0.0001f);
    EXPECT_FLOAT_EQ(12.0f / 114.58831f, camera->GetFocalLength());
    EXPECT_NEAR(179.0f, camera->GetFov(), 1e-2f);
}

TEST_F(CameraTest, StoredFormRoundTripsAndWidensOldEverythingMasks)
{
    Camera* source = MakeDetachedCamera();
    // The values differ from the defaults, for example 45 against 60 degrees and 7 against 5 for
    // the orthographic size, so a serializer that drops one of them yields a different
    // description.
    source->SetClearFlags(2);
    source->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetFov(45.0f);
    source->SetOrthographicSize(7.0f);
    source->SetDepth(-2.0f);
    source->SetCullingMask(0x00F0u);
    source->SetRenderingPath(2);
    source->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    CheckObjectThroughEverySerializer(*source, MakeDetachedCamera, DescribeCamera);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    struct MaskCase
    {
        uint32_t stored;
        uint32_t loaded;
    };
    // A version 1 mask with all of its low 16 bits set means everything and widens to 32 bits. Any
    // other mask, such as 0x1F, names particular layers and must load unchanged.
    const MaskCase cases[] = { { 0x0000FFFFu, 0xFFFFFFFFu }, { 0x0000001Fu, 0x0000001Fu } };
    for (const MaskCase& maskCase : cases)
    {
        source->SetCullingMask(maskCase.stored);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
        TypeTree old;
        BuildTypeTree(*source, old);
        // The bytes are in the current layout; only the version of the mask's node in the type
        // tree is lowered to 1. That is enough to send this one field through the conversion while
        // the rest is read as usual.
        old.GetNode(FindTypeTreeNode(old, "m_CullingMask")).m_Version = 1;
        Camera* loaded = MakeDetachedCamera();
        ASSERT_TRUE(ReadConvertingBytes(*loaded, bytes, old));
        EXPECT_EQ(maskCase.loaded, loaded->GetCullingMask()) << std::hex << maskCase.stored;
        Object::DestroySingleObject(loaded);
    }
    Object::DestroySingleObject(source);
}

TEST_F(CameraTest, ExplicitProjectionKeepsOrReplacesTheNonObliqueOne)
{
    Camera* camera = MakeCamera("Explicit");
    camera->SetAspect(1.0f);
    // Taken before any explicit matrix is set, as the reference for the oblique case below.
    const Matrix4x4f implicitNonOblique = camera->GetNonObliqueProjectionMatrix(camera->GetNear());

    Matrix4x4f oblique;
    oblique.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    // A perspective matrix has 0 here. A nonzero value makes the depth row depend on x, which
    // tilts the near plane and marks the matrix as oblique.
    oblique.Get(2, 0) = 0.1f;
    camera->SetProjectionMatrix(oblique);
    // An oblique matrix cannot serve as the non-oblique one, so the earlier implicit matrix is
    // still returned.
    EXPECT_TRUE(camera->GetNonObliqueProjectionMatrix(camera->GetNear()).ApproxEqual(implicitNonOblique, 1e-6f));

    Matrix4x4f plain;
    plain.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    camera->SetProjectionMatrix(plain);
    // A plain matrix does replace it, but with the depth range redone for the camera's own clip
    // distances. The expected matrix therefore spans 0.3 to 1000, not the 1 to 10 it was built
    // with.
    Matrix4x4f expected = plain;
    expected.SetProjectionDepthRange(camera->GetNear(), camera->GetFar());
    EXPECT_TRUE(camera->GetNonObliqueProjectionMatrix(camera->GetNear()).ApproxEqual(expected, 1e-5f));
    EXPECT_NEAR(1.0f, camera->GetProjectionNear(), 1e-4f) << "read back from the explicit matrix";
    EXPECT_NEAR(10.0f, camera->GetProjectionFar(), 1e-3f);

    // The explicit matrix is still in place when the mode changes, so the near distance below
    // shows that the mode decides the source, not the presence of a matrix.
    camera->SetProjectionMatrix(oblique);
    camera->SetProjectionMatrixMode(Camera::kProjectionImplicit);
    EXPECT_FLOAT_EQ(0.3f, camera->GetProjectionNear()) << "implicit mode reads the field";
}

TEST_F(CameraTest, ShaderConstantsFollowTheProjection)
{
    ScopedNullDevice device;
    ScopedCaps caps;
    // The expected values below hold for depth that runs from 0 at the near plane to 1 at the far
    // plane; reversed depth would need different ones.
    GetGraphicsCaps().usesReversedDepth = false;
    Camera* camera = MakeCamera("Constants");
    SetCameraShaderParams(*camera, nullptr, camera->GetRenderMatrices());
    // k is far over near, about 3333.3. A shader gets depth as a fraction of far from 1 / (x * d +
    // y): d = 0 gives 1 / k, which is near over far, and d = 1 gives 1. The z and w components are
    // x and y divided by far, so w is 1 / 0.3.
    const float k = 1000.0f / 0.3f;
    const Vector4f zBuffer = ScopedNullDevice::Vector("_ZBufferParams");
    EXPECT_FLOAT_EQ(1.0f - k, zBuffer.x);
    EXPECT_FLOAT_EQ(k, zBuffer.y);
    EXPECT_FLOAT_EQ((1.0f - k) / 1000.0f, zBuffer.z);
    EXPECT_FLOAT_EQ(1.0f / 0.3f, zBuffer.w);
    EXPECT_EQ(0.0f, ScopedNullDevice::Vector("vorel_OrthoParams").w);
    const Vector4f projection = ScopedNullDevice::Vector("_ProjectionParams");
    EXPECT_FLOAT_EQ(0.3f, projection.y);
    EXPECT_FLOAT_EQ(1.0f / 1000.0f, projection.w);

    camera->SetOrthographic(true);
    // The constants live in the device, so they have to be sent again before the orthographic
    // values can be read.
    SetCameraShaderParams(*camera, nullptr, camera->GetRenderMatrices());
    const Vector4f ortho = ScopedNullDevice::Vector("vorel_OrthoParams");
    // w tells a shader which projection is in use, 0 for perspective and 1 for orthographic; y
    // carries the orthographic size.
    EXPECT_EQ(1.0f, ortho.w);
    EXPECT_EQ(5.0f, ortho.y);
}

TEST_F(CameraTest, AddingTwiceInAFrameLeavesNoMotion)
{
    Camera* camera = MakeCamera("Motion");
    // Moving the camera before it is enabled again makes a previous matrix left from the old place
    // differ from the current one.
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    // The tolerance is 0 because the two matrices have to be identical: any difference would
    // appear as motion although nothing moved between frames.
    EXPECT_TRUE(camera->GetPreviousViewProjection().ApproxEqual(camera->GetCurrentViewProjection(), 0.0f));
}

TEST(CameraRectTest, RoundsAndClipsPixelRectangles)
{
    struct RoundCase
    {
        Rectf in;
        RectInt out;
    };
    // 0.5 rounds up to 1 and 10.2 down to 10. The second row covers negatives, where -0.6 has to
    // become -1; plain truncation would give 0.
    const RoundCase cases[] = {
        { Rectf(0.5f, 0.5f, 10.2f, 10.2f), RectInt(1, 1, 10, 10) },
        { Rectf(-0.6f, 0.0f, 1.0f, 1.0f), RectInt(-1, 0, 1, 1) },
    };
    for (const RoundCase& c : cases)
    {
        const RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(c.out.x, r.x);
        EXPECT_EQ(c.out.y, r.y);
        EXPECT_EQ(c.out.width, r.width);
        EXPECT_EQ(c.out.height, r.height);
    }
    // Horizontally the rectangle runs from -5 to 15 and is cut to 0 to 10. Vertically it runs from
    // 10 to 110 and is cut at 50, which leaves a height of 40.
    Rectf clipped(-5.0f, 10.0f, 20.0f, 100.0f);
    ClipRectToRect(clipped, Rectf(0.0f, 0.0f, 10.0f, 50.0f));
    EXPECT_EQ(0.0f, clipped.x);
    EXPECT_EQ(10.0f, clipped.width);
    EXPECT_EQ(40.0f, clipped.height);
}

TEST_F(CameraTest, ViewportBecomesPixelsOfTheScreen)
{
    ScopedScreenManager screen(1000, 500);
    Camera* camera = MakeCamera("Half");
    // The viewport reaches from 0.5 to 1.5 of the width, so its right half is off screen. Clipping
    // leaves pixels 500 to 1000, a 500 by 500 square, hence the aspect of 1.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 1.0f, 1.0f));
    const RectInt pixels = camera->GetPixelRectInt();
    EXPECT_EQ(500, pixels.x);
    EXPECT_EQ(0, pixels.y);
    EXPECT_EQ(500, pixels.width);
    EXPECT_EQ(500, pixels.height);
    EXPECT_FLOAT_EQ(1.0f, camera->GetAspect()) << "an implicit aspect follows the viewport";
}

TEST_F(CameraTest, ScreenPointsBecomeRaysAndBack)
{
    ScopedScreenManager screen(200, 100);
    Camera* camera = MakeCamera("Rays");
    Transform* transform = camera->GetGameObject().QueryTransform();
    transform->SetPosition(Vector3f::zero);

    // The centre of a 200 by 100 screen is (100, 50), so the ray runs straight along the view
    // axis, which is world +z for an unrotated camera.
    const Ray ray = camera->ScreenPointToRay(Vector2f(100.0f, 50.0f));
    EXPECT_NEAR(0.0f, ray.direction.x, 1e-5f);
    EXPECT_NEAR(0.0f, ray.direction.y, 1e-5f);
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-5f);
    EXPECT_NEAR(0.3f, ray.origin.z, 1e-4f) << "the ray starts on the near plane";

    const Vector3f world(1.0f, -2.0f, 20.0f);
    bool projected = false;
    // The z of a screen point is the distance in front of the camera, here 20 because the camera
    // sits at the origin. ScreenToWorldPoint needs it for the way back, since x and y alone only
    // fix a ray.
    const Vector3f onScreen = camera->WorldToScreenPoint(world, &projected);
    EXPECT_TRUE(projected);
    EXPECT_NEAR(20.0f, onScreen.z, 1e-4f);
    const Vector3f back = camera->ScreenToWorldPoint(onScreen);
    EXPECT_NEAR(world.x, back.x, 1e-3f);
    EXPECT_NEAR(world.y, back.y, 1e-3f);
    EXPECT_NEAR(world.z, back.z, 1e-3f);
    // A point on the view axis lands in the middle of the viewport whatever its depth.
    const Vector3f viewport = camera->WorldToViewportPoint(Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(0.5f, viewport.x, 1e-5f);
    EXPECT_NEAR(0.5f, viewport.y, 1e-5f);
}

TEST_F(CameraTest, EmptyViewportGivesTheFallbackRayQuietly)
{
    ScopedScreenManager screen(200, 100);
    Camera* camera = MakeCamera("Empty");
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    LogRecorder log;
    // With no viewport area there is nothing to unproject, so the ray starts at the camera
    // position itself, z 6 and not 6.3 on the near plane, and points along +z. The empty log shows
    // that this counts as an ordinary case.
    const Ray ray = camera->ScreenPointToRay(Vector2f(10.0f, 10.0f));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(4.0f, ray.origin.x);
    EXPECT_EQ(6.0f, ray.origin.z);
    EXPECT_EQ(1.0f, ray.direction.z);
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(10.0f, 10.0f, 3.0f));
    EXPECT_EQ(0.0f, viewport.x) << "no division by the empty width";
    EXPECT_EQ(0.0f, viewport.y);
    // z is passed through untouched even when x and y collapse to 0.
    EXPECT_EQ(3.0f, viewport.z);
}

TEST_F(CameraTest, RaycastAsksPhysicsOnlyForARealRay)
{
    Camera* camera = MakeCamera("Picker");
    camera->SetCullingMask(0xFFu);
    camera->SetEventMask(0x0Fu);
    CountingRaycast physics;
    // The counting object lives on the stack while registered globally, so the previous one has to
    // be put back before this test returns.
    IRaycast* previous = GetIRaycast();
    SetIRaycast(&physics);
    // A distance of 0 and a direction of length 0 are both turned away before the physics
    // interface is asked, so the call count stays 0.
    EXPECT_EQ(nullptr, CameraScripting::RaycastTry(*camera, Ray(Vector3f::zero, Vector3f::zAxis), 0.0f));
    EXPECT_EQ(nullptr, CameraScripting::RaycastTry(*camera, Ray(Vector3f::zero, Vector3f::zero), 10.0f));
    EXPECT_EQ(0, physics.calls);
    // The direction need not be normalized: a length of 5 is enough to count as a real ray.
    EXPECT_EQ(nullptr, CameraScripting::RaycastTry(*camera, Ray(Vector3f::zero, Vector3f(0.0f, 0.0f, 5.0f)), 10.0f));
    EXPECT_EQ(1, physics.calls);
    // 0xFF & 0x0F gives 0x0F, and taking out bit 2, which is 0x04, leaves 0x0B.
    EXPECT_EQ(0x0Bu, physics.lastMask) << "culling and event masks, never layer 2";
    SetIRaycast(previous);
}

TEST(FindMainCameraTest, SkipsATaggedObjectWhoseCameraIsDisabled)
{
    GameObject* next = CreateGameObject("Next", "Transform", "Camera", nullptr);
    GameObject* first = CreateGameObject("First", "Transform", "Camera", nullptr);
    // This camera stays enabled throughout, so the final null result shows that an enabled camera
    // without the tag is not accepted.
    GameObject* untagged = CreateGameObject("Untagged", "Transform", "Camera", nullptr);
    // Tagging links at the front of the tagged list, so first is met before next.
    next->SetTag(kMainCameraTag);
    first->SetTag(kMainCameraTag);
    Component* firstCamera = first->QueryComponentByType(&Camera::s_TypeRecord);
    Component* nextCamera = next->QueryComponentByType(&Camera::s_TypeRecord);
    ASSERT_NE(firstCamera, nullptr);
    ASSERT_NE(nextCamera, nullptr);

    EXPECT_EQ(FindMainCamera(), firstCamera);
    firstCamera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nextCamera);
    nextCamera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);

    // This test runs without the fixture, so it has to destroy its own objects.
    for (GameObject* gameObject : { next, first, untagged })
        DestroyObjectImmediate(gameObject);
}

// Culling entry

namespace
{
// Compares element by element with an absolute tolerance, which leaves room for the rounding of
// matrices computed along different routes.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int element = 0; element < 16; ++element)
    {
        if (std::fabs(a.m_Data[element] - b.m_Data[element]) > 1e-5f)
            return false;
    }
    return true;
}

TEST_F(CameraTest, OnlyNonEmptyOnScreenViewportsAndUsableClipRangesAreValidToRender)
{
    struct Case
    {
        Rectf viewport;
        float nearClip;
        float farClip;
        bool valid;
    };
    // The invalid rows are a width of 0, a viewport that begins exactly at the right edge, and
    // equal near and far distances, which leave no depth range. A viewport starting at -0.5 still
    // shows its right half and stays valid.
    const Case cases[] = {
        { Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 1000.0f, true },
        { Rectf(0.0f, 0.0f, 0.0f, 1.0f), 0.3f, 1000.0f, false },
        { Rectf(1.0f, 0.0f, 1.0f, 1.0f), 0.3f, 1000.0f, false },
        { Rectf(-0.5f, 0.0f, 1.0f, 1.0f), 0.3f, 1000.0f, true },
        { Rectf(0.0f, 0.0f, 1.0f, 1.0f), 5.0f, 5.0f, false },
    };
    Camera* camera = MakeCamera("Eye");
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.viewport.x << " " << c.viewport.width << " " << c.nearClip;
    }
    // The last case left an empty depth range. Restoring valid values leaves the orthographic size
    // of 0 as the only reason for the failure below.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetFar(1000.0f);
    camera->SetNear(0.3f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.0f);
    EXPECT_FALSE(camera->IsValidToRender());
}

TEST_F(CameraTest, DeferredPathsFallBackToForwardWithoutSupportOrthographicOrOblique)
{
    ScopedCaps caps;
    Camera* camera = MakeCamera("Eye");
    GetGraphicsCaps().hasDeferredShading = false;
    camera->SetRenderingPath(kRenderingPathDeferred);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathForward);
    // The path is not set again after the capability changes: the request is kept, and the
    // fallback is worked out on each call.
    GetGraphicsCaps().hasDeferredShading = true;
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathDeferred);
    // The light-buffer path needs its own capability.
    camera->SetRenderingPath(kRenderingPathLightBuffer);
    GetGraphicsCaps().hasLightPrePass = false;
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathForward);
    GetGraphicsCaps().hasLightPrePass = true;
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathLightBuffer);

    // Deferred support is still on at this point, so the fallback comes from the orthographic
    // projection alone.
    camera->SetOrthographic(true);
    camera->SetRenderingPath(kRenderingPathDeferred);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathForward);
    camera->SetRenderingPath(kRenderingPathVertexLit);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathVertexLit) << "paths 0 and 1 stand as they are";
    // Perspective has to be back before the next case, or the fallback would not show that the
    // oblique matrix causes it.
    camera->SetOrthographic(false);

    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // The nonzero element ties depth to x and makes an otherwise ordinary perspective matrix
    // oblique.
    oblique.Get(2, 0) = 0.25f;
    camera->SetProjectionMatrix(oblique);
    camera->SetRenderingPath(kRenderingPathDeferred);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderingPathForward);
}

TEST_F(CameraTest, LayerCullDistancesArePlanesBeyondTheBaseOrSphericalDistances)
{
    Camera* camera = MakeCamera("Eye");
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 7.0f));
    float distances[32] = {};
    // Layer 8 gets a distance of its own. The others stay at 0, which in planar mode stands for
    // the far distance, as the check of layer 9 shows.
    distances[8] = 50.0f;
    camera->SetLayerCullDistances(distances);

    CullingParameters planar;
    camera->FillCullingParameters(planar);
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    EXPECT_EQ(planar.cullingPlaneCount, 6);
    // The base puts the layer plane through the camera: a layer's plane is its distance beyond.
    const float base = planar.layerCullDistances[8] - 50.0f;
    EXPECT_FLOAT_EQ(planar.layerCullDistances[9], base + 1000.0f);
    // Plane 5 faces back towards the camera along -z. For a camera at z 7 the base is 7, so layer
    // 8 gets 57 and its plane passes through z 57, because -57 + 57 = 0. Layer 9 gets 1007 in the
    // same way.
    EXPECT_NEAR(Dot(planar.cullingPlanes[5].normal, Vector3f(0.0f, 0.0f, 7.0f + 50.0f)) + planar.layerCullDistances[8], 0.0f, 1e-3f);
    EXPECT_EQ(planar.sceneCullingMask, 0x8000000000000000ull);

    camera->SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera->FillCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    // Spherical mode hands over the distances as they were set, without a base, and a 0 stays 0
    // instead of turning into the far distance.
    EXPECT_FLOAT_EQ(spherical.layerCullDistances[8], 50.0f);
    EXPECT_FLOAT_EQ(spherical.layerCullDistances[9], 0.0f);
}

TEST_F(CameraTest, CameraPropertiesRebuildTheLODMatrixOnlyForOffAxisProjections)
{
    Camera* camera = MakeCamera("Eye");
    CameraProperties properties;
    ASSERT_TRUE(camera->FillCameraProperties(false, properties));
    // A centred projection needs no separate matrix, so the LOD matrix is the same as the clip
    // matrix.
    EXPECT_TRUE(SameMatrix(properties.lodMatrix, properties.worldToClip));
    EXPECT_EQ(properties.lodParameters.cameraInstanceID, camera->GetInstanceID());
    EXPECT_EQ(properties.flags, uint32_t(kCameraPropertiesCullLights | kCameraPropertiesCullProbes));

    // A custom, off-axis frustum that does not end at the camera's own clip planes.
    Matrix4x4f offAxis = camera->CalculateProjectionMatrix(1.0f, 100.0f, camera->GetFov(), camera->GetAspect());
    // This element shifts the frustum sideways. The 1 to 100 range above also differs from the
    // camera's 0.3 to 1000, so the comparison can tell the rebuilt matrix from the custom one.
    offAxis.Get(0, 2) = 0.8f;
    camera->SetProjectionMatrix(offAxis);
    ASSERT_TRUE(camera->FillCameraProperties(false, properties));
    EXPECT_FALSE(SameMatrix(properties.lodMatrix, properties.worldToClip));
    Matrix4x4f standard;
    // The expected matrix is the centred projection with the camera's own clip distances,
    // multiplied by the view matrix, with nothing taken from the custom projection.
    MultiplyMatrices4x4(camera->CalculateProjectionMatrix(camera->GetNear(), camera->GetFar(), camera->GetFov(), camera->GetAspect()),
        camera->GetWorldToCameraMatrix(), &standard);
    EXPECT_TRUE(SameMatrix(properties.lodMatrix, standard));

    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    CameraProperties untouched;
    // An impossible distance serves as a marker: if it is still there after the failed call, the
    // output was left alone.
    untouched.farDistance = -7.0f;
    EXPECT_FALSE(camera->FillCameraProperties(false, untouched));
    EXPECT_EQ(untouched.farDistance, -7.0f);
}

TEST_F(CameraTest, CameraPropertiesTakeTheViewDirectionLODKeysAndShadowDistanceFromTheCamera)
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    quality.Get().Reset();
    // 50 differs from the far distance of 1000, so the shadow distance shows which of the two it
    // was taken from.
    quality.Get().SetShadowDistance(50.0f);
    Camera* camera = MakeCamera("Eye");
    camera->SetFar(1000.0f);
    camera->SetCullingMask(0x00FF00FFu);
    // A rotation of 90 degrees about y: the sine and cosine of the half angle, 45 degrees, are
    // both 0.7071.
    static_cast<Transform*>(camera->GetGameObject().QueryComponentByType(&Transform::s_TypeRecord))->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));

    CameraProperties properties;
    ASSERT_TRUE(camera->FillCameraProperties(false, properties));
    // The camera looks down its own -z axis, which this rotation turns onto world -x.
    const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
    // The third column of the camera-to-world matrix is the camera's z axis in world space, and
    // the view direction is its negation.
    const Vector3f thirdAxis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    EXPECT_NEAR(properties.viewDirection.x, -thirdAxis.x, 1e-5f);
    EXPECT_NEAR(properties.viewDirection.y, -thirdAxis.y, 1e-5f);
    EXPECT_NEAR(properties.viewDirection.z, -thirdAxis.z, 1e-5f);
    EXPECT_NEAR(std::fabs(properties.viewDirection.x), 1.0f, 1e-4f);
    EXPECT_EQ(properties.cullingMask, 0x00FF00FFu);
    EXPECT_FLOAT_EQ(properties.farDistance, 1000.0f);
    EXPECT_FLOAT_EQ(properties.shadowDistance, 50.0f);

    // With a custom pipeline set, the quality setting of 50 no longer decides, and the shadow
    // distance becomes the far distance.
    graphics.Get().SetCustomRenderPipeline(12345);
    ASSERT_TRUE(camera->FillCameraProperties(false, properties));
    EXPECT_FLOAT_EQ(properties.shadowDistance, 1000.0f);

    CameraLODParameters lod;
    // A nonzero start value proves that the call writes the 0 rather than leaving the field as it
    // was.
    lod.reserved = 9;
    camera->FillLODParameters(lod);
    EXPECT_EQ(lod.cullingMask, 0x00FF00FFu);
    EXPECT_EQ(lod.cameraInstanceID, camera->GetInstanceID());
    EXPECT_EQ(lod.reserved, 0);
}
}
