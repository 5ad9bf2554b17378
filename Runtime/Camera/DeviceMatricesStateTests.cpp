/*
 * Checks that matrices changed inside a DeviceMatricesState scope come back afterwards, and that
 * culling planes are rebuilt from the camera unless its view was set explicitly. The first test
 * brings up a null graphics device and destroys it at its end; the second creates a camera object
 * and removes it itself.
 */
#include "Runtime/Camera/DeviceMatricesState.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"

TEST(DeviceMatricesStateTest, PixelProjectionIsUndoneAtTheEndOfTheScope)
{
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    // The view differs from identity, so that both the reset inside the scope and the restore
    // after it can be observed.
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device.SetViewMatrix(view);
    const Matrix4x4f projection = device.GetProjectionMatrix();
    {
        DeviceMatricesState saved(device);
        SetPixelOrthoProjection(Rectf(0.0f, 0.0f, 200.0f, 100.0f), device, true);
        EXPECT_TRUE(device.GetViewMatrix().ApproxEqual(Matrix4x4f::identity, 0.0f));
        int32_t left = -1;
        FindBuiltinVector("vorel_CameraWorldClipPlanes0", &left);
        // The vector holds the plane's normal in xyz and its distance in w. The rectangle starts
        // at x = 0, so the left plane is x >= 0: normal (1, 0, 0), distance 0.
        const Vector4f plane = device.GetBuiltinParamValues().vectors[left];
        EXPECT_FLOAT_EQ(1.0f, plane.x) << "the left plane of a pixel projection faces +x";
        EXPECT_NEAR(0.0f, plane.w, 1e-6f);
    }
    EXPECT_TRUE(device.GetViewMatrix().ApproxEqual(view, 0.0f));
    EXPECT_TRUE(device.GetProjectionMatrix().ApproxEqual(projection, 0.0f));
    DestroyGfxDevice();
}

TEST(DeviceMatricesStateTest, CullingPlanesFollowTheCameraUnlessItsViewIsExplicit)
{
    GameObject* owner = CreateGameObject("Culler", "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(owner->QueryComponentByType(&Camera::s_TypeRecord));
    owner->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    Plane planes[6];
    float base = 0.0f;
    CalculateCullingPlanes(*camera, planes, camera->GetWorldToClipMatrix(), base, false, 50.0f);
    EXPECT_NEAR(10.0f, base, 1e-4f);
    EXPECT_NEAR(1.0f, planes[4].normal.z, 1e-6f);
    EXPECT_NEAR(-10.3f, planes[4].distance, 1e-4f) << "near plane 0.3 in front of z = 10";
    EXPECT_NEAR(-1.0f, planes[5].normal.z, 1e-6f);
    EXPECT_NEAR(60.0f, planes[5].distance, 1e-4f) << "far plane at the base distance plus 50";

    // Setting the matrix to its current value moves nothing; it makes the view explicit, which
    // sends the next call down the branch that keeps the extracted planes.
    camera->SetWorldToCameraMatrix(camera->GetWorldToCameraMatrix());
    Plane explicitPlanes[6];
    CalculateCullingPlanes(*camera, explicitPlanes, camera->GetWorldToClipMatrix(), base, false, 50.0f);
    EXPECT_NEAR(explicitPlanes[5].distance - 50.0f, base, 1e-4f);
    DestroyObjectImmediate(owner);
}
