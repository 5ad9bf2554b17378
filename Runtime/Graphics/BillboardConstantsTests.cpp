/*
 * Checks the billboard constants against a null device by reading back the vectors and the keyword
 * that the code under test wrote. The first two tests cover the free function, for a horizontal
 * view and for a vertical one where the cross product vanishes. The last one covers the scope,
 * both after a call through it and when it is left unused.
 */
#include "Runtime/Graphics/BillboardConstants.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Puts the camera at the origin with the given axes as columns. The code under test reads the
// first and third columns, so the up axis passed in has no effect on the results.
Matrix4x4f BillboardCameraMatrix(const Vector3f& right, const Vector3f& up, const Vector3f& third)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.SetAxesAndPosition(Vector3f(0.0f, 0.0f, 0.0f), right, up, third);
    return matrix;
}

// Reads back what the device currently holds, so it must be called after the constants are set.
Vector4f BillboardVector(const GfxDevice& device, const char* name)
{
    return device.GetBuiltinParamValues().vectors[GetBuiltinVectorIndex(name)];
}

TEST(BillboardConstants, AngleGoesRoundTheUpAxisFromTheBillboardNormal)
{
    struct Case { Vector3f third; Vector3f normal; float angle; };
    // Forward (1, 0, 0) crossed with up gives normal (0, 0, 1) and angle 0. Forward (0, 0, -1)
    // gives normal (1, 0, 0), whose raw angle of -1.5708 wraps to 4.712389.
    const Case cases[] = {
        {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f},
        {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(-1.0f, 0.0f, 0.0f), 1.5707964f},
        {Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, 0.0f), 4.712389f},
    };
    GfxDeviceNull device;
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords {};
        // The right axis stays the same in all cases and need not be perpendicular to the third
        // one, as it matters only when the view is vertical.
        const float angle = SetBillboardConstants(keywords, device, true, BillboardCameraMatrix(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), c.third), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        const Vector4f normal = BillboardVector(device, "vorel_BillboardNormal");
        EXPECT_NEAR(normal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(normal.z, c.normal.z, 1e-6f);
        EXPECT_EQ(normal.w, 0.0f);
        // The tangent is up x normal, so the basis stays right-handed about world up.
        const Vector4f tangent = BillboardVector(device, "vorel_BillboardTangent");
        const Vector3f expectedTangent = Cross(Vector3f(0.0f, 1.0f, 0.0f), c.normal);
        EXPECT_NEAR(tangent.x, expectedTangent.x, 1e-6f);
        EXPECT_NEAR(tangent.z, expectedTangent.z, 1e-6f);
        const Vector4f params = BillboardVector(device, "vorel_BillboardCameraParams");
        EXPECT_EQ(params.x, 1.0f);
        EXPECT_EQ(params.y, 2.0f);
        EXPECT_EQ(params.z, 3.0f);
        // Exact comparison works because the returned angle is the same float that was written to
        // w.
        EXPECT_EQ(params.w, angle);
        EXPECT_TRUE(keywords.IsEnabled(ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS")));
    }
}

TEST(BillboardConstants, LookingStraightDownTakesTheMatrixFirstColumn)
{
    GfxDeviceNull device;
    ShaderKeywordSet keywords {};
    // Enabled beforehand, so that the check at the end proves the call clears the keyword and does
    // not merely leave it alone.
    keywords.Enable(ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS"));
    const Vector3f right = Vector3f(0.6f, 0.0f, 0.8f);
    SetBillboardConstants(keywords, device, false, BillboardCameraMatrix(right, Vector3f(0.8f, 0.0f, -0.6f), Vector3f(0.0f, -1.0f, 0.0f)), Vector3f(0.0f, 0.0f, 0.0f));
    const Vector4f normal = BillboardVector(device, "vorel_BillboardNormal");
    // The fallback copies the column without normalising it, hence exact equality.
    EXPECT_EQ(normal.x, right.x);
    EXPECT_EQ(normal.z, right.z);
    EXPECT_FALSE(keywords.IsEnabled(ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS")));
}

TEST(BillboardConstantsScope, RestoresVectorsAndKeywordOnlyWhenItSetThem)
{
    GfxDeviceNull device;
    ShaderKeywordSet keywords {};
    const int32_t keyword = ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS");
    // Stands for the camera's own constants: normal (0, 0, 1) with the keyword off.
    SetBillboardConstants(keywords, device, false, BillboardCameraMatrix(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(5.0f, 6.0f, 7.0f));
    const Vector4f cameraNormal = BillboardVector(device, "vorel_BillboardNormal");
    const Vector4f cameraParams = BillboardVector(device, "vorel_BillboardCameraParams");
    {
        BillboardConstantsScope scope(keywords, device);
        // Turns the normal to (1, 0, 0), so a missing restore would show in the checks after the
        // block.
        scope.SetBillboardConstants(true, BillboardCameraMatrix(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f)), Vector3f(-1.0f, -2.0f, -3.0f));
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_NE(BillboardVector(device, "vorel_BillboardNormal"), cameraNormal);
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    EXPECT_EQ(BillboardVector(device, "vorel_BillboardNormal"), cameraNormal);
    EXPECT_EQ(BillboardVector(device, "vorel_BillboardCameraParams"), cameraParams);

    {
        // Untouched, the scope leaves later changes alone.
        BillboardConstantsScope scope(keywords, device);
        keywords.Enable(keyword);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
}
}
