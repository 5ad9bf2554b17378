/*
 * Runs GUILayout and GUI calls inside simulated events and inspects what they recorded, placed or
 * drew. In the placement tests the callback runs first for a layout event, where each control adds
 * an entry and gets a placeholder rectangle, and again for the repaint, where the entries are
 * handed back in the same order with their final rectangles. The recorded groups stay in static
 * caches keyed by owner ID, so they can be read after the pass. Each test uses owner IDs of its
 * own to stay clear of entries left by others, and repeats one only to build on or replace an
 * earlier recording.
 */
#include "managed/engine-api/imgui/GUILayout.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIState.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayoutGroup.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"

namespace
{
using namespace VorelEngine;

// Drawing a box with null content logs this line, so counting it tells whether a draw reached the
// style without looking at pixels.
const char kNullDraw[] = "Style.Draw may not be called with GUIContent that is null.";

class GUILayoutTest : public ::testing::Test
{
protected:
    GUILayoutTest() { InstallGUIPassBindings(); }

    // Windows and ordinary owners have separate caches, so the same number can stand for one of
    // each. The result is null when nothing has been cached for the owner.
    static GUILayoutGroup* TopLevelOf(int32_t owner, bool window = false)
    {
        GUILayoutUtility::LayoutCache* cache = nullptr;
        (window ? GUILayoutUtility::s_WindowCaches : GUILayoutUtility::s_LayoutCaches)->TryGetValue(owner, &cache);
        return cache != nullptr ? cache->m_TopLevel : nullptr;
    }
    static OrvaneString* Text(const char* text) { return OrvaneNewString(text); }

    ScopedFixtureMonoManager m_Scripting;
};

// The comparison is exact, with no tolerance for rounding.
bool SameRect(const Rect& a, const Rect& b) { return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height; }

TEST_F(GUILayoutTest, ALabelAndAButtonAreRecordedThenDrawnOneBelowTheOther)
{
    std::vector<Rect> rects;
    auto onGUI = [&] {
        rects.push_back(GUILayoutUtility::GetRect(GUIContent::Temp(Text("title")), GUI::get_skin()->get_label(), nullptr));
        GUILayout::Label(Text("title"), nullptr);
        GUILayout::Button(Text("press"), nullptr);
        rects.push_back(GUILayoutUtility::GetRect(GUIContent::Temp(Text("press")), GUI::get_skin()->get_button(), nullptr));
    };
    const GUIPassResult result = RunGUIPass(9201, kInputEventRepaint, onGUI);
    ASSERT_FALSE(result.raised) << result.exceptionClass << " " << result.message;
    // Two rectangles per run of the callback: 0 and 1 come from the layout event, 2 and 3 from the
    // repaint.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_TRUE(SameRect(rects[0], Rect { 0, 0, 1, 1 })) << "a placeholder while recording";
    EXPECT_TRUE(SameRect(rects[1], Rect { 0, 0, 1, 1 }));
    // GetRect reserves an entry just as Label and Button do, which makes four entries for the four
    // calls.
    EXPECT_EQ(TopLevelOf(9201)->m_Entries->get_Count(), 4);
    EXPECT_TRUE(SameRect(rects[2], Rect { 0, 0, kGUIPassLabelSize.x, kGUIPassLabelSize.y }));
    // Above the last entry lie the first GetRect, sized as a label, then the label and the button,
    // with no gap between them.
    EXPECT_EQ(rects[3].m_YMin, 2 * kGUIPassLabelSize.y + kGUIPassButtonSize.y) << "below the label and the button";
    EXPECT_EQ(rects[3].m_Height, kGUIPassButtonSize.y);
}

TEST_F(GUILayoutTest, AUsedEventRecordsNothing)
{
    InputEvent used(0);
    used.type = kInputEventUsed;
    Rect rect {};
    RunGUICall(9202, used, [&] { rect = GUILayoutUtility::GetRect(GUIContent::get_none(), GUIPassTestSkin()->m_Label, nullptr); }, 1);
    // The caller gets the same placeholder as while recording, but the group stays empty.
    EXPECT_TRUE(SameRect(rect, Rect { 0, 0, 1, 1 }));
    EXPECT_EQ(GUILayoutUtility::s_Current->m_TopLevel->m_Entries->get_Count(), 0);
}

TEST_F(GUILayoutTest, AWidthOptionFixesTheEntrysWidth)
{
    OrvaneArrayOf<GUILayoutOption*>* width = OrvaneNewArrayOf<GUILayoutOption*>(1);
    width->Elements()[0] = GUILayout::Width(100.0f);
    RunGUIPass(9203, kInputEventRepaint, [&] { GUILayout::Label(Text("wide"), width); });
    // The label is the only control in the pass, so it is entry 0. Its equal limits and zero
    // stretch weight keep it at 100 whatever room the group has.
    GUILayoutEntry* entry = TopLevelOf(9203)->m_Entries->get_Item(0);
    EXPECT_EQ(entry->minWidth, 100.0f);
    EXPECT_EQ(entry->maxWidth, 100.0f);
    EXPECT_EQ(entry->stretchWidth, 0);
}

TEST_F(GUILayoutTest, AHorizontalGroupDrawsABoxOnlyWithAStyleAndOnlyOnRepaint)
{
    LogRecorder log;
    RunGUIPass(9204, kInputEventRepaint, [] {
        GUILayout::BeginHorizontal(nullptr);
        GUILayout::Label(OrvaneNewString("a"), nullptr);
        GUILayout::Label(OrvaneNewString("b"), nullptr);
        GUILayout::EndHorizontal();
    });
    EXPECT_TRUE(log.WithPrefix(kNullDraw).empty()) << "no box without a style";
    // The row is itself an entry of the top-level group, and the cast relies on that entry having
    // been recorded by BeginHorizontal.
    GUILayoutGroup* row = static_cast<GUILayoutGroup*>(TopLevelOf(9204)->m_Entries->get_Item(0));
    EXPECT_FALSE(row->m_IsVertical);
    EXPECT_EQ(row->m_Entries->get_Item(1)->rect.m_XMin, kGUIPassLabelSize.x) << "side by side";

    GUIStyle* boxed = GUIStyle::New();
    auto withBox = [&] {
        GUILayout::BeginHorizontal(nullptr, boxed, nullptr);
        GUILayout::EndHorizontal();
    };
    InputEvent layout(0);
    layout.type = kInputEventLayout;
    // A lone layout event comes first, to show that recording does not draw. The full pass that
    // follows includes a layout event too, so its single logged line must come from the repaint.
    RunGUICall(9205, layout, withBox, 1);
    EXPECT_TRUE(log.WithPrefix(kNullDraw).empty()) << "nothing drawn while recording";
    RunGUIPass(9205, kInputEventRepaint, withBox);
    EXPECT_EQ(log.WithPrefix(kNullDraw).size(), 1u) << "the box is drawn, here with null content";
}

TEST_F(GUILayoutTest, ClosingMoreGroupsThanWereOpenedLogs)
{
    LogRecorder log;
    GUILayoutGroup* before = nullptr;
    GUILayoutGroup* after = nullptr;
    InputEvent repaint(0);
    repaint.type = kInputEventRepaint;
    RunGUICall(9206, repaint, [&] {
        // Selecting the cache first makes sure that the group read as before is the one belonging
        // to this owner.
        GUILayoutUtility::SelectCache(9206, false);
        before = GUILayoutUtility::s_Current->m_TopLevel;
        GUILayout::EndHorizontal();
        // Read between the two calls: the first unmatched close has already swapped the top-level
        // group for a new, empty one.
        after = GUILayoutUtility::s_Current->m_TopLevel;
        GUILayout::EndHorizontal();
    }, 0);
    EXPECT_NE(after, before);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_Entries->get_Count(), 0);
    // The count spans both calls, so only one of the two unmatched closes logs an error.
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
}

TEST_F(GUILayoutTest, TheTopLevelGroupIsPlacedWithinTheScreenInPoints)
{
    // Screen size and scale are global and outlive the test. They are saved here and put back at
    // the end, and the screen manager is released only if this test created it.
    const bool owned = GetScreenManager() == nullptr;
    if (owned)
        InitializeScreenManager();
    const int32_t savedWidth = GetScreenManager()->GetWidth();
    const int32_t savedHeight = GetScreenManager()->GetHeight();
    SetRenderingSize(1024, 768);
    GUIState& state = GetGUIState();
    const float savedScale = state.m_PixelsPerPoint;
    // At two pixels per point, the 1024 by 768 screen measures 512 by 384 points, the unit in
    // which layout works.
    state.m_PixelsPerPoint = 2.0f;

    OrvaneArrayOf<GUILayoutOption*>* huge = OrvaneNewArrayOf<GUILayoutOption*>(1);
    huge->Elements()[0] = GUILayout::Width(2000.0f);
    RunGUIPass(9207, kInputEventRepaint, [&] { GUILayout::Label(OrvaneNewString("a"), huge); });
    // The label asks for 2000 points, but the top-level group is cut off at the screen's 512.
    EXPECT_EQ(TopLevelOf(9207)->rect.m_Width, 512.0f);
    // The same owner records afresh on each layout event, so the huge label leaves no trace in
    // this result.
    RunGUIPass(9207, kInputEventRepaint, [&] { GUILayout::Label(OrvaneNewString("a"), nullptr); });
    EXPECT_EQ(TopLevelOf(9207)->rect.m_Width, kGUIPassLabelSize.x) << "no wider than its content needs";
    InputEvent layout(0);
    layout.type = kInputEventLayout;
    RunGUICall(9207, layout, [&] { GUILayout::Label(OrvaneNewString("a"), nullptr); }, 2);
    EXPECT_EQ(TopLevelOf(9207)->rect.m_Width, 512.0f) << "laid out over the whole screen";
    EXPECT_EQ(TopLevelOf(9207)->rect.m_Height, 384.0f);

    state.m_PixelsPerPoint = savedScale;
    SetRenderingSize(savedWidth, savedHeight);
    if (owned)
        ReleaseScreenManager();
}

TEST_F(GUILayoutTest, AnEventThatDrawsOtherControlsThanTheLayoutRecordedRaises)
{
    bool layoutEvent = true;
    InputEvent event(0);
    event.type = kInputEventLayout;
    auto onGUI = [&] {
        if (layoutEvent)
            GUILayout::Label(OrvaneNewString("a"), nullptr);
        else
            GUILayout::BeginHorizontal(nullptr);
    };
    // The layout event records a plain label entry. The repaint for the same owner then opens a
    // horizontal group and finds that entry at the cursor where a group is required.
    RunGUICall(9208, event, onGUI, 1);
    layoutEvent = false;
    event.type = kInputEventRepaint;
    const GUIPassResult mismatch = RunGUICall(9208, event, onGUI, 1);
    EXPECT_EQ(mismatch.exceptionClass, "System.ArgumentException");
    // Here the layout event records nothing, so the label on repaint asks for an entry past the
    // end.
    const GUIPassResult past = RunGUIPass(9209, kInputEventRepaint, [&] {
        if (Event::get_current()->get_type() != EventType_Layout)
            GUILayout::Label(OrvaneNewString("late"), nullptr);
    });
    EXPECT_EQ(past.exceptionClass, "System.ArgumentException") << "nothing was recorded for it";
    EXPECT_FALSE(past.quiet);
}

TEST_F(GUILayoutTest, ANullSkinInAPassSelectsTheDefaultSkin)
{
    GUISkin* seen = nullptr;
    RunGUIPass(9210, kInputEventRepaint, [&] {
        GUI::set_skin(nullptr);
        seen = GUI::get_skin();
    }, false);
    EXPECT_EQ(seen, GUIPassTestSkin());
    // The shared current skin is resolved as well, so it does not stay null after the assignment.
    EXPECT_EQ(GUISkin::s_Current, GUIPassTestSkin());
}

TEST_F(GUILayoutTest, ABoxTakesAnIdOnEveryEventAndDrawsOnlyOnRepaint)
{
    LogRecorder log;
    int32_t nextAfterBox[2] = {};
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        InputEvent event(0);
        event.type = pass == 0 ? kInputEventLayout : kInputEventRepaint;
        RunGUICall(9211, event, [&] {
            GUI::Box(Rect { 0, 0, 10, 10 }, nullptr, GUIStyle::get_none());
            nextAfterBox[pass] = GUIUtility::GetControlID(12345, FocusType_Passive);
        }, 0);
        // No line is expected after the layout event and one after the repaint, which is the value
        // of pass each time.
        EXPECT_EQ(log.WithPrefix(kNullDraw).size(), static_cast<size_t>(pass)) << "drawn on repaint only";
    }
    EXPECT_NE(nextAfterBox[0], 0);
    // Outside a pass the call is refused with ArgumentException, whereas the null style inside a
    // pass below gives NullReferenceException.
    EXPECT_EQ(RaisedExceptionClass([] { GUI::Box(Rect {}, GUIContent::get_none(), nullptr); }), "System.ArgumentException") << "outside a pass";
    const GUIPassResult nullStyle = RunGUIPass(9212, kInputEventRepaint, [] { GUI::Label(Rect {}, GUIContent::get_none(), nullptr); }, false);
    EXPECT_EQ(nullStyle.exceptionClass, "System.NullReferenceException");
    const GUIPassResult nullContent = RunGUIPass(9212, kInputEventRepaint, [] { GUI::Label(Rect {}, nullptr, GUIStyle::get_none()); }, false);
    EXPECT_FALSE(nullContent.raised) << "the engine takes null content as empty";
    // Null content given to a label logs a different message from the one a box produces, and does
    // not raise.
    EXPECT_EQ(log.WithPrefix("GUIContent is null. Use GUIContent.none.").size(), 1u);
}

TEST_F(GUILayoutTest, TheSharedTextContentHoldsTheLastTextUntilTheCacheIsCleared)
{
    GUIContent* first = GUIContent::Temp(OrvaneNewString("one"));
    GUIContent* second = GUIContent::Temp(OrvaneNewString("two"));
    // Both calls return the same object, so the second overwrites the text the first caller still
    // holds. Code that needs the content beyond the next Temp call has to copy it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(OrvaneStringToUTF8(second->get_text()), "two");
    GUIContent::ClearStaticCache();
    // Clearing drops the text but keeps the object, and Temp works again afterwards.
    EXPECT_EQ(second->m_Text, nullptr);
    EXPECT_NE(GUIContent::get_none()->m_Text, nullptr) << "none is not cleared";
    EXPECT_EQ(OrvaneStringToUTF8(GUIContent::Temp(OrvaneNewString("three"))->get_text()), "three");
}

TEST_F(GUILayoutTest, AForcedWindowIsLaidOutAtTheGivenSize)
{
    const int32_t window = 31;
    // The forced size comes first on purpose. The unforced round reuses the window ID and must end
    // at 0 by 0, which shows that 200 by 100 is not carried over from the earlier layout.
    for (int32_t force : { 1, 0 })
    {
        InputEvent layout(0);
        layout.type = kInputEventLayout;
        RunGUICall(9213, layout, [&] {
            // The unary plus turns the captureless lambda into a plain function pointer for the
            // delegate. The window draws nothing, so content cannot influence the size.
            GUI::WindowFunction* function = OrvaneNewDelegate<GUI::WindowFunction>(nullptr, +[](int32_t) {});
            GUI::CallWindowDelegate(function, window, 9213, GUIPassTestSkin(), force, 200.0f, 100.0f, GUIStyle::get_none());
        }, 0);
        // The group is looked up under the window's ID in the window caches, not under the owner
        // ID 9213.
        GUILayoutGroup* group = TopLevelOf(window, true);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->m_WindowID, window);
        EXPECT_EQ(group->rect.m_Width, force != 0 ? 200.0f : 0.0f) << force;
        EXPECT_EQ(group->rect.m_Height, force != 0 ? 100.0f : 0.0f) << force;
    }
}
}
