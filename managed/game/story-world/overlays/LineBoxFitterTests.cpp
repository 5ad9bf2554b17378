#include <gtest/gtest.h>

#include <string>

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/services/display-and-input/Screen.h"
#include "managed/game/story-world/overlays/LineBoxFitter.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class LineBoxFitterTest : public GameTesting::StorySceneTest
{
protected:
    // A 640 x 960 screen (made by the first touch frame), a camera at the origin looking along +z,
    // and a box of unit scale.
    void SetUp() override
    {
        GameTesting::StorySceneTest::SetUp();
        TouchFrame({});
        camera = MakeMainCamera();
        box = MakeObject("Box");
        Add<LineBoxFitter>(box);
    }
    // The box put at a place, as the overlay puts it, then one frame.
    void PlaceAndFit(Vector3 place)
    {
        box->get_transform()->set_position(place);
        Frame();
    }
    float Scale() { return box->get_transform()->get_localScale().x; }
    Vector3 OnScreen() { return camera->WorldToScreenPoint(box->get_transform()->get_position()); }

    VorelEngine::Camera* camera = nullptr;
    GameObject* box = nullptr;
};

TEST_F(LineBoxFitterTest, TheBoxKeepsItsSizeOnScreenWithinARangeOfItsSizeAtTheUsualDistance)
{
    struct Case
    {
        float depth;
        float scale;
    };
    const Case cases[] = {
        { 11.0f, 1.0f },      // the usual distance: the scene's size
        { 10.0f, 1.0f },      // within the range: left alone
        { 4.4f, 0.5f },       // near the camera: shrunk to 1.25 times its usual size on screen
        { 27.5f, 2.0f },      // far off: grown to 0.8 times
    };
    for (const Case& c : cases)
    {
        PlaceAndFit(Vector3 { 0, 0, c.depth });
        EXPECT_NEAR(Scale(), c.scale, 0.001f) << "at depth " << c.depth;
        EXPECT_NEAR(box->get_transform()->get_position().x, 0.0f, 0.001f) << "centred boxes stay put";
    }
}

TEST_F(LineBoxFitterTest, ABoxPastTheScreensEdgeIsShiftedInsideAndBackWhenPlacedAgain)
{
    const float width = static_cast<float>(VorelEngine::Screen::get_width());
    const float height = static_cast<float>(VorelEngine::Screen::get_height());
    PlaceAndFit(Vector3 { 9, 3, 11 });
    const Vector3 shifted = OnScreen();
    const float halfAcross = camera->WorldToScreenPoint(box->get_transform()->get_position() + Vector3 { LineBoxFitter::kHalfWidth, 0, 0 }).x - shifted.x;
    const float halfUp = camera->WorldToScreenPoint(box->get_transform()->get_position() + Vector3 { 0, LineBoxFitter::kHalfHeight, 0 }).y - shifted.y;
    EXPECT_LE(shifted.x + halfAcross, width - LineBoxFitter::kMarginPixels + 0.5f);
    EXPECT_GE(shifted.x - halfAcross, LineBoxFitter::kMarginPixels - 0.5f);
    EXPECT_LE(shifted.y + halfUp, height - LineBoxFitter::kMarginPixels + 0.5f);
    EXPECT_LT(box->get_transform()->get_position().x, 9.0f);

    // Frames after keep the shift and do not take it for a new place.
    Frame();
    EXPECT_NEAR(OnScreen().x, shifted.x, 0.01f);

    PlaceAndFit(Vector3 { 0, 0, 11 });
    EXPECT_NEAR(box->get_transform()->get_position().x, 0.0f, 0.001f) << "a new place is taken as it is";
}

TEST_F(LineBoxFitterTest, WithoutAMainCameraOrBehindItTheBoxIsLeftAsItIs)
{
    PlaceAndFit(Vector3 { 0, 0, -5 });
    EXPECT_EQ(Scale(), 1.0f);
    camera->get_gameObject()->SetActive(false);
    PlaceAndFit(Vector3 { 0, 0, 2 });
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(box->get_transform()->get_position().z, 2.0f);
}
}
