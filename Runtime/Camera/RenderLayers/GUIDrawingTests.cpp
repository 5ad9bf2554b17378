/*
 * Checks snapping against a known projection, comparing both the GUI point that comes back and the
 * pixel reported. The fixture sets the shared drawing state before each test and puts the starting
 * values back afterwards.
 */
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"

#include <gtest/gtest.h>

namespace
{
// A y-down GUI projection of an 800 x 600 target, as the GUI sets it for a repaint.
class GUIDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Matrix4x4f projection;
        // Bottom is 600 and top is 0, which is what makes y run downwards.
        projection.SetOrtho(0.0f, 800.0f, 600.0f, 0.0f, -1.0f, 100.0f);
        Matrix4x4f inverse;
        InvertMatrixGaussJordan(projection, &inverse);
        SetGUIClipMatrices(projection, inverse);
        SetGUIScreenSize(Vector2f(800.0f, 600.0f));
    }
    void TearDown() override
    {
        // The state is static and outlives the fixture, so later tests would otherwise snap to
        // this projection.
        SetGUIClipMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
        SetGUIScreenSize(Vector2f(0.0f, 0.0f));
    }
};

TEST_F(GUIDrawingTest, PointSnapsToTheNearestPixelOfTheProjection)
{
    Vector2f pixel;
    const Vector2f snapped = GUIPointToPixelSnapped(Vector2f(10.4f, 20.6f), pixel);
    // The snapped point has been through the inverse matrix, hence the tolerance; pixels come
    // straight from floor and compare exactly.
    EXPECT_NEAR(10.0f, snapped.x, 1e-3f);
    EXPECT_NEAR(21.0f, snapped.y, 1e-3f);
    // Pixels count from the bottom of the target.
    EXPECT_EQ(10.0f, pixel.x);
    EXPECT_EQ(579.0f, pixel.y);
}

TEST_F(GUIDrawingTest, RectangleSnapsBothCorners)
{
    Rectf pixel;
    const Rectf snapped = GUIRectToPixelSnapped(Rectf(0.6f, 1.4f, 10.2f, 5.3f), pixel);
    EXPECT_NEAR(1.0f, snapped.x, 1e-3f);
    EXPECT_NEAR(1.0f, snapped.y, 1e-3f);
    // The corners 0.6 and 10.8 snap to 1 and 11, giving width 10.
    EXPECT_NEAR(10.0f, snapped.width, 1e-3f);
    EXPECT_NEAR(6.0f, snapped.height, 1e-3f);
    EXPECT_EQ(10.0f, pixel.width);
}

TEST_F(GUIDrawingTest, WithoutScreenSizeNothingSnaps)
{
    // One zero component is enough to turn snapping off, even with a valid height.
    SetGUIScreenSize(Vector2f(0.0f, 600.0f));
    Vector2f pixel;
    const Vector2f snapped = GUIPointToPixelSnapped(Vector2f(10.4f, 20.6f), pixel);
    EXPECT_EQ(10.4f, snapped.x);
    EXPECT_EQ(20.6f, snapped.y);
    EXPECT_EQ(10.4f, pixel.x);
}
}
