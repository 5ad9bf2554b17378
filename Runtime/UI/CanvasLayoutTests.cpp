/*
 * Checks the numbers that layout writes into a canvas' RectTransform, along with pixel snapping
 * and point-in-rectangle tests. A ScopedScreenManager fixes the screen size in the layout and
 * snapping tests, which makes the expected values exact arithmetic. The fixture builds canvases
 * through the scene helper but creates the camera itself, so it also removes the camera.
 */
#include "Runtime/UI/CanvasLayout.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransformUtil.h"
#include "Runtime/UI/UITestScene.h"

namespace
{
using UI::Canvas;
using UI::RectTransform;

class CanvasLayoutTest : public UITestScene
{
protected:
    Canvas& MakeCanvas(const char* name, int32_t mode, GameObject* parent = nullptr)
    {
        GameObject& gameObject = Element(name, parent);
        Canvas& canvas = Add<Canvas>(gameObject);
        canvas.SetRenderMode(mode);
        return canvas;
    }

    static RectTransform& RectOf(Canvas& canvas)
    {
        return *static_cast<RectTransform*>(canvas.GetGameObject().QueryComponentByType(&RectTransform::s_TypeRecord));
    }

    Camera& MakeCamera()
    {
        GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Keeping the ID instead of a pointer lets the destructor look the camera up again and
        // skip one that is already gone.
        m_Camera = cameraObject->GetInstanceID();
        return *static_cast<Camera*>(cameraObject->QueryComponentByType(&Camera::s_TypeRecord));
    }

    ~CanvasLayoutTest() override
    {
        if (Object* camera = Object::IDToPointer(m_Camera))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(camera));
    }

    int32_t m_Camera = 0;
};

TEST_F(CanvasLayoutTest, AnOverlayRootFillsItsDisplayAtItsScaleFactor)
{
    ScopedScreenManager screen(1024, 768);
    Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    RectTransform& rect = RectOf(canvas);
    // No layout call is made here: setting the mode and scale factor must already have laid the
    // canvas out. The size is 1024 / 2 by 768 / 2 units.
    EXPECT_EQ(Vector2f(512.0f, 384.0f), rect.GetSizeDelta());
    // The same numbers by another route: half the display's pixels, whatever the scale factor is.
    EXPECT_EQ(Vector3f(512.0f, 384.0f, 0.0f), rect.GetLocalPosition());
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), rect.GetLocalScale());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), rect.GetAnchorMax());

    // The overlay projection maps the canvas' centre to the middle of clip space.
    const Matrix4x4f projection = UI::GetOverlayProjection(canvas);
    // Column 3 is where the canvas' origin lands, and with a centred pivot that origin is the
    // canvas' centre. Pixel 512 of 0..1024 maps to 0 in clip space.
    const float x = projection.Get(0, 3);
    const float y = projection.Get(1, 3);
    EXPECT_NEAR(0.0f, x, 1e-5f);
    EXPECT_NEAR(0.0f, y, 1e-5f);
}

TEST_F(CanvasLayoutTest, NestedAndWorldSpaceCanvasesAreNotLaidOut)
{
    ScopedScreenManager screen(1024, 768);
    Canvas& world = MakeCanvas("World", UI::kRenderModeWorldSpace);
    RectOf(world).SetSizeDelta(Vector2f(10.0f, 20.0f));
    Canvas& nested = MakeCanvas("Nested", UI::kRenderModeScreenSpaceOverlay, &world.GetGameObject());
    RectOf(nested).SetSizeDelta(Vector2f(30.0f, 40.0f));
    // Placing also visits child canvases, so this one call must leave both the world canvas and
    // the nested overlay untouched.
    UI::LayoutScreenSpaceCanvas(world, true);
    EXPECT_EQ(Vector2f(10.0f, 20.0f), RectOf(world).GetSizeDelta());
    EXPECT_EQ(Vector2f(30.0f, 40.0f), RectOf(nested).GetSizeDelta());
}

TEST_F(CanvasLayoutTest, ACameraCanvasScalesToTheFrustumAndSitsAtItsPlaneDistance)
{
    ScopedScreenManager screen(800, 600);
    Camera& camera = MakeCamera();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Canvas& canvas = MakeCanvas("CameraCanvas", UI::kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(7.0f);
    UI::LayoutScreenSpaceCanvas(canvas, true);
    RectTransform& rect = RectOf(canvas);
    // An orthographic size of 5 is half the view height, so 10 world units are spread over 600
    // pixels.
    EXPECT_FLOAT_EQ(10.0f / 600.0f, rect.GetLocalScale().x);
    // The size stays in pixels because the scale factor is 1; only the local scale carries the
    // conversion to world units.
    EXPECT_EQ(Vector2f(800.0f, 600.0f), rect.GetSizeDelta());
    const Vector3f position = rect.GetPosition();
    EXPECT_NEAR(1.0f, position.x, 1e-4f);
    EXPECT_NEAR(2.0f, position.y, 1e-4f);
    // The unrotated camera at z 3 looks along +z, and the plane distance of 7 puts the canvas at z
    // 10.
    EXPECT_NEAR(10.0f, position.z, 1e-4f);
}

TEST_F(CanvasLayoutTest, PixelAdjustmentSnapsOnlyPixelPerfectScreenCanvases)
{
    ScopedScreenManager screen(1024, 768);
    Canvas& world = MakeCanvas("World", UI::kRenderModeWorldSpace);
    world.SetPixelPerfect(true);
    GameObject& element = Element("Element", &world.GetGameObject());
    const Vector2f point(10.3f, 20.7f);
    // Pixel perfect is on, yet a world-space canvas has no fixed pixel grid, so the point comes
    // back unchanged.
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, element.QueryTransform(), &world));

    Canvas& overlay = MakeCanvas("Overlay", UI::kRenderModeScreenSpaceOverlay);
    GameObject& child = Element("Child", &overlay.GetGameObject());
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, child.QueryTransform(), &overlay)) << "not pixel perfect";
    overlay.SetPixelPerfect(true);
    const Vector2f snapped = UI::PixelAdjustPoint(point, child.QueryTransform(), &overlay);
    // At scale factor 1 a canvas unit is one pixel, so each coordinate goes to its nearest whole
    // number: 10.3 to 10 and 20.7 to 21.
    EXPECT_NEAR(10.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(21.0f, snapped.y, 1e-4f);
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, nullptr, &overlay)) << "no element";
    // Without an element the adjusted rectangle comes back with zero width.
    EXPECT_EQ(0.0f, UI::PixelAdjustRect(nullptr, &overlay).width);
}

TEST_F(CanvasLayoutTest, APointOnAnEdgeIsInsideWithoutACamera)
{
    GameObject& element = Element("Element");
    RectTransform& rect = *static_cast<RectTransform*>(element.QueryTransform());
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    rect.SetAnchoredPosition(Vector2f(200.0f, 100.0f));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The rect is centred on (200, 100) and measures 100 by 50, so it spans x 150..250 and y
    // 75..125 with its edges included. The last two points lie 0.5 past the right edge and 0.1
    // below the bottom.
    const Case cases[] = {
        { Vector2f(200.0f, 100.0f), true },   // centre
        { Vector2f(150.0f, 100.0f), true },   // left edge
        { Vector2f(200.0f, 125.0f), true },   // top edge
        { Vector2f(250.0f, 75.0f), true },    // corner
        { Vector2f(250.5f, 100.0f), false },
        { Vector2f(200.0f, 74.9f), false },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.inside, UI::PointInRectangle(test.point, &rect, nullptr)) << test.point.x << ", " << test.point.y;
    // A missing rectangle contains no point.
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(0.0f, 0.0f), nullptr, nullptr));
}
}
