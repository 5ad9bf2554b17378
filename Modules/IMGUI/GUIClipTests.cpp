/*
 * Checks the GUI clip stack, the matrices derived from it and the GUI state that owns it. The
 * fixture holds a state and a separate event; its tests start the stack with that event and
 * compare the translated mouse, the visible rectangle and the logged errors with values worked out
 * by hand. The repaint test also needs a screen and a null graphics device, and it resets the
 * global clip matrices when done. The plain tests at the end cover what an OnGUI call resets, the
 * stack of current displays and the suspension around a domain reload.
 */
#include "Modules/IMGUI/GUIClip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"

namespace
{
const Vector2f kNoOffset(0.0f, 0.0f);

class GUIClipTest : public ::testing::Test
{
protected:
    // clips refers to the stack inside state, so state must be declared, and thus constructed,
    // before it.
    GUIClipTest() : state(0), event(0), clips(state.GetClipStack())
    {
        // The repaint test, the one that creates a graphics device, replaces this type before it
        // calls Begin.
        event.type = kInputEventMouseDown;
    }

    void Begin(Vector2f mouse, Vector2f delta = kNoOffset)
    {
        event.mousePosition = mouse;
        event.delta = delta;
        clips.Begin(event);
    }

    // The count covers everything logged since the fixture was built, so a later check in the same
    // test still sees earlier messages.
    size_t Errors(const char* prefix) const { return log.WithPrefix(prefix).size(); }

    LogRecorder log;
    GUIState state;
    InputEvent event;
    GUIClipStack& clips;
};

TEST_F(GUIClipTest, ClipPartlyLeftOfItsParentIsCutAndScrolledByTheCut)
{
    Begin(Vector2f(0.0f, 0.0f));
    clips.Push(event, Rectf(10.0f, 10.0f, 100.0f, 100.0f), kNoOffset, kNoOffset, false);
    // The child spans absolute x 10 - 5 = 5 to 25. Its parent starts at 10, so 5 units are cut off
    // the left: the physical rectangle starts at 10, is 15 wide, and the cut becomes a scroll
    // offset of -5.
    clips.Push(event, Rectf(-5.0f, 0.0f, 20.0f, 20.0f), kNoOffset, kNoOffset, false);

    const GUIClip& clip = *clips.GetTopClip();
    EXPECT_EQ(10.0f, clip.physicalRect.x);
    EXPECT_EQ(10.0f, clip.physicalRect.y);
    EXPECT_EQ(15.0f, clip.physicalRect.width);
    EXPECT_EQ(20.0f, clip.physicalRect.height);
    EXPECT_EQ(-5.0f, clip.scrollOffset.x);
    EXPECT_EQ(-5.0f, clip.globalScrollOffset.x);
    // Content keeps its place: local 0 is still absolute 5.
    EXPECT_EQ(-5.0f, clips.ToLocal(Vector2f(0.0f, 10.0f)).x);
    // In local terms the cut part is 0 to 5, so what can be seen runs from 5 to 20.
    EXPECT_EQ(5.0f, clips.GetVisibleRect().x);
    EXPECT_EQ(15.0f, clips.GetVisibleRect().width);
}

TEST_F(GUIClipTest, ClipMovesTheMouseIntoItsSpaceAndEndRestoresIt)
{
    Begin(Vector2f(15.0f, 25.0f), Vector2f(1.0f, 2.0f));
    clips.Push(event, Rectf(10.0f, 20.0f, 50.0f, 50.0f), kNoOffset, kNoOffset, false);
    // The clip's origin is subtracted: 15 - 10 = 5 and 25 - 20 = 5.
    EXPECT_EQ(5.0f, event.mousePosition.x);
    EXPECT_EQ(5.0f, event.mousePosition.y);
    EXPECT_TRUE(state.m_MouseInClip);

    clips.Pop(event);
    clips.End(event);
    EXPECT_EQ(15.0f, event.mousePosition.x);
    EXPECT_EQ(25.0f, event.mousePosition.y);
    EXPECT_EQ(1.0f, event.delta.x);
    EXPECT_EQ(2.0f, event.delta.y);
    // Push and Pop are balanced, so End has nothing to report.
    EXPECT_EQ(0u, Errors("GUI Error"));
}

TEST_F(GUIClipTest, ZeroWidthClipShowsNothingAndHoldsNoMouse)
{
    // The points are the clip's corner, a point on its zero-width edge, one just left of it and
    // one far away. An edge test that counted the border as inside would fail on the first two.
    const Vector2f mice[] = { Vector2f(10.0f, 10.0f), Vector2f(10.0f, 30.0f), Vector2f(9.0f, 20.0f), Vector2f(-100.0f, -100.0f) };
    for (const Vector2f& mouse : mice)
    {
        Begin(mouse);
        clips.Push(event, Rectf(10.0f, 10.0f, 0.0f, 40.0f), kNoOffset, kNoOffset, false);
        EXPECT_EQ(0.0f, clips.GetVisibleRect().width);
        // The height is 0 as well, although the clip was pushed 40 high: a clip empty in one
        // direction is empty in both.
        EXPECT_EQ(0.0f, clips.GetVisibleRect().height);
        EXPECT_FALSE(state.m_MouseInClip) << mouse.x << ", " << mouse.y;
        clips.Pop(event);
    }
}

TEST_F(GUIClipTest, ScrollWheelKeepsItsDeltaWhileOtherEventsGetALocalOne)
{
    Matrix4x4f scale;
    // Z keeps a scale of 1 because SetMatrix refuses a matrix that can't be inverted.
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    for (int32_t type : { kInputEventScrollWheel, kInputEventMouseDrag })
    {
        event.type = type;
        Begin(Vector2f(40.0f, 40.0f), Vector2f(0.0f, 6.0f));
        clips.SetMatrix(event, scale);
        clips.Push(event, Rectf(0.0f, 0.0f, 100.0f, 100.0f), kNoOffset, kNoOffset, false);
        // A drag delta is a distance on screen, so a scale of 2 turns 6 into 3. A wheel delta is
        // an amount of scrolling and must not change with the matrix.
        EXPECT_EQ(type == kInputEventScrollWheel ? 6.0f : 3.0f, event.delta.y) << type;
        clips.Pop(event);
    }
}

TEST_F(GUIClipTest, ClipTextureMatrixMapsTheRectangleOntoTheInnerTexels)
{
    const Rectf rects[] = { Rectf(0.0f, 0.0f, 100.0f, 50.0f), Rectf(-20.0f, 35.0f, 7.0f, 300.0f) };
    for (const Rectf& rect : rects)
    {
        const Matrix4x4f m = MakeGUIClipTextureMatrix(rect);
        // Reading just the scale and the offset of each axis is enough, as the mapping has no
        // rotation.
        auto map = [&m](float x, float y) { return Vector2f(m.Get(0, 0) * x + m.Get(0, 3), m.Get(1, 1) * y + m.Get(1, 3)); };
        const Vector2f low = map(rect.x, rect.y);
        const Vector2f high = map(rect.x + rect.width, rect.y + rect.height);
        // The edges land on 1/16 and 15/16, so the scale is 0.875 divided by the size: 0.00875 for
        // a width of 100, 0.125 for a width of 7.
        EXPECT_NEAR(0.0625f, low.x, 1e-5f);
        EXPECT_NEAR(0.0625f, low.y, 1e-5f);
        EXPECT_NEAR(0.9375f, high.x, 1e-5f);
        EXPECT_NEAR(0.9375f, high.y, 1e-5f);
        // With a scale of 0 and an offset of 1, the z of a drawn point has no influence on the
        // resulting z.
        EXPECT_EQ(0.0f, m.Get(2, 2));
        EXPECT_EQ(1.0f, m.Get(2, 3));
    }
    // Dividing by a width of 0 gives an infinite scale rather than a fallback value.
    EXPECT_TRUE(std::isinf(MakeGUIClipTextureMatrix(Rectf(0.0f, 0.0f, 0.0f, 10.0f)).Get(0, 0)));
}

TEST_F(GUIClipTest, MisuseIsReportedAndLeavesTheStackSound)
{
    Begin(Vector2f(0.0f, 0.0f));
    // Nothing has been pushed yet, so this Pop has no clip to remove.
    clips.Pop(event);
    EXPECT_EQ(1u, Errors("Invalid GUIClip stack popping"));

    Matrix4x4f flat;
    // A z scale of 0 makes the matrix singular. Mouse positions could not be mapped back through
    // it, so the current matrix has to stay the identity.
    flat.SetScale(Vector3f(2.0f, 2.0f, 0.0f));
    clips.SetMatrix(event, flat);
    EXPECT_EQ(1u, Errors("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_TRUE(clips.GetMatrix().ApproxEqual(Matrix4x4f::identity, 0.0f));

    clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), kNoOffset, kNoOffset, false);
    // End finds one clip left over; it must report it and also drop it, or the next event would
    // begin with a stale clip.
    clips.End(event);
    EXPECT_EQ(1u, Errors("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
    EXPECT_EQ(0, clips.GetClipCount());

    // A used event ends quietly, but still empties the stack.
    Begin(Vector2f(0.0f, 0.0f));
    clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), kNoOffset, kNoOffset, false);
    event.type = kInputEventUsed;
    clips.End(event);
    // Still the single error from the unbalanced End above; the used event has added none.
    EXPECT_EQ(1u, Errors("GUI Error"));
    EXPECT_EQ(0, clips.GetClipCount());
}

TEST_F(GUIClipTest, RotatedMatrixSeesTheBoundingBoxOfTheMappedOuterRectangle)
{
    Begin(Vector2f(0.0f, 0.0f));
    Matrix4x4f rotation;
    // The quaternion takes the sine and cosine of half the angle; 0.3926991 is pi / 8, so this
    // turns by 45 degrees about z.
    rotation.SetRotationTranslation(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f)));
    clips.SetMatrix(event, rotation);
    const Rectf& visible = clips.GetVisibleRect();
    // A square of side 40000 turned by 45 degrees has a bounding box as wide as its diagonal,
    // about 56568.5.
    const float diagonalSpan = 40000.0f * std::sqrt(2.0f);
    EXPECT_NEAR(diagonalSpan, visible.width, 1.0f);
    EXPECT_NEAR(diagonalSpan, visible.height, 1.0f);
}

TEST_F(GUIClipTest, RepaintGivesTheDeviceTheClipProjectionAndClipRectangle)
{
    ScopedScreenManager screen(800, 600);
    // The device must exist before Begin, since a repaint passes its matrices on for drawing.
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    event.type = kInputEventRepaint;
    Begin(Vector2f(0.0f, 0.0f));
    clips.Push(event, Rectf(100.0f, 50.0f, 200.0f, 100.0f), kNoOffset, kNoOffset, false);

    // The clip's local corners land on its pixels of the 800 x 600 target.
    const Matrix4x4f& projection = GetGUIClipMatrix();
    const Vector2f topLeft = GUIProjectPoint(projection, Vector2f(0.0f, 0.0f));
    const Vector2f bottomRight = GUIProjectPoint(projection, Vector2f(200.0f, 100.0f));
    // Pixels map to -1 to 1 with y pointing up. The top left at (100, 50) becomes (-0.75, 0.833)
    // and the bottom right at (300, 150) becomes (-0.25, 0.5).
    EXPECT_NEAR(100.0f / 400.0f - 1.0f, topLeft.x, 1e-5f);
    EXPECT_NEAR(1.0f - 50.0f / 300.0f, topLeft.y, 1e-5f);
    EXPECT_NEAR(300.0f / 400.0f - 1.0f, bottomRight.x, 1e-5f);
    EXPECT_NEAR(1.0f - 150.0f / 300.0f, bottomRight.y, 1e-5f);
    EXPECT_EQ(800.0f, GetGUIScreenSize().x);
    // The clip rectangle is expressed in the clip's own coordinates, hence x is 0 and not 100.
    EXPECT_NEAR(200.0f, GetGUIDeviceClipRect().width, 1e-3f);
    EXPECT_NEAR(0.0f, GetGUIDeviceClipRect().x, 1e-3f);

    clips.Pop(event);
    // Without a clip, drawing is in absolute coordinates.
    EXPECT_NEAR(100.0f / 400.0f - 1.0f, GUIProjectPoint(GetGUIClipMatrix(), Vector2f(100.0f, 0.0f)).x, 1e-5f);
    clips.End(event);
    EXPECT_EQ(0.0f, GetGUIScreenSize().x);
    DestroyGfxDevice();
    // These matrices are global, so they go back to the identity to keep this test from affecting
    // later ones.
    SetGUIClipMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
}

TEST(GUIStateTest, OnGUICallStartsFromDefaultsAndEndsClean)
{
    GUIState state(3);
    BehaviourGUIState behaviour;
    behaviour.listPosition = 4;
    behaviour.tab.mode = 3;
    state.m_Enabled = 0;
    // Red has a green part of 0, so finding 1 there after BeginOnGUI proves that the color was
    // reset.
    state.m_Color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    state.m_Depth = 7;

    state.BeginOnGUI(behaviour);
    EXPECT_EQ(1, state.m_Enabled);
    EXPECT_EQ(1.0f, state.m_Color.g);
    EXPECT_EQ(1, state.m_Depth);
    EXPECT_EQ(0, behaviour.listPosition);
    EXPECT_EQ(1, behaviour.tab.mode);
    EXPECT_EQ(1, state.m_OnGUIDepth);
    // The display number comes from the constructor argument and survives the reset of the other
    // values.
    EXPECT_EQ(3, state.GetEvent().displayIndex);

    state.m_NextControlName = "field";
    state.m_MouseTooltip.Assign(UTF16String("tip"));
    state.EndOnGUI();
    EXPECT_TRUE(state.m_NextControlName.empty());
    EXPECT_TRUE(state.m_MouseTooltip.IsEmpty());
    EXPECT_EQ(nullptr, state.m_BehaviourGUIState);
    EXPECT_EQ(0, state.m_OnGUIDepth);
}

TEST(GUIStateTest, CurrentDisplayFollowsTheDispatchStack)
{
    EXPECT_EQ(0, GetGUIState().GetDisplayIndex());
    // Displays nest: the innermost push decides, and each pop brings back the one before it, down
    // to display 0.
    PushCurrentGUIDisplay(2);
    PushCurrentGUIDisplay(5);
    EXPECT_EQ(5, GetGUIState().GetDisplayIndex());
    PopCurrentGUIDisplay();
    EXPECT_EQ(2, GetGUIState().GetDisplayIndex());
    PopCurrentGUIDisplay();
    EXPECT_EQ(0, GetGUIState().GetDisplayIndex());
    // Valid displays end at 7; numbers outside the range give null rather than a neighbouring
    // state.
    EXPECT_EQ(nullptr, GetGUIStateForDisplay(8));
    EXPECT_EQ(nullptr, GetGUIStateForDisplay(-1));
}

TEST(GUIStateTest, DomainReloadSuspendsOnGUI)
{
    // The callbacks are global, so the test registers them itself and has to unregister them at
    // the end.
    RegisterGUIDomainCallbacks();
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(1, GetGUIGlobalState().suspended);
    GetGlobalCallbacks().afterManagedDomainLoaded.Invoke();
    EXPECT_EQ(0, GetGUIGlobalState().suspended);
    UnregisterGUIDomainCallbacks();
}
}
