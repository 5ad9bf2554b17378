/*
 * Checks the managed GUI style classes against the engine records they wrap: who owns a record,
 * what happens once it is freed, and how values cross from one side to the other. Most tests make
 * a managed style, write through the wrapper or straight into the record that RecordOf reaches,
 * then read the result back. The fixture supplies the scripting runtime and the GUI bindings that
 * these calls need, so the tests do not depend on each other's order.
 */
#include "managed/engine-api/imgui/GUIStyle.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIStyle.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"

namespace
{
using VorelEngine::RectOffset;

class ManagedGUIStyleTest : public ::testing::Test
{
protected:
    // m_Scripting is a member and so is built before this body runs; the bindings are installed
    // with the scripting manager already in place.
    ManagedGUIStyleTest() { InstallGUIPassBindings(); }

    // The leading :: picks the engine's own record type, not the managed wrapper of the same name.
    // The cast is unchecked, so the style must be non-null and still hold its record.
    static ::GUIStyle& RecordOf(VorelEngine::GUIStyle* style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }

    ScopedFixtureMonoManager m_Scripting;
};

TEST_F(ManagedGUIStyleTest, TheMarginIsOneSharedWrapperOverTheStylesRecord)
{
    VorelEngine::GUIStyle* style = VorelEngine::GUIStyle::New();
    RectOffset* margin = style->get_margin();
    // Compares pointers, not values: asking twice must hand out the same wrapper.
    EXPECT_EQ(style->get_margin(), margin);
    EXPECT_EQ(margin->m_SourceStyle, style);
    margin->set_left(7);
    EXPECT_EQ(style->get_margin()->get_left(), 7);
    EXPECT_EQ(RecordOf(style).m_Margin.left, 7);
    EXPECT_EQ(style->get_padding()->m_Ptr, &RecordOf(style).m_Padding);

    margin->Destroy();
    EXPECT_EQ(margin->get_left(), 7) << "a borrowed offset never frees its style's record";
    // rfind with position 0 matches only at the start of the text, so this tests the prefix and
    // leaves the rest of the message free. The indexes 4 and -1 try both ends of the accepted
    // range.
    EXPECT_EQ(RaisedException([&] { style->GetRectOffsetPtr(4); }).rfind("ArgumentException", 0), 0u);
    EXPECT_EQ(RaisedExceptionClass([&] { style->GetRectOffsetPtr(-1); }), "System.ArgumentException");
}

TEST_F(ManagedGUIStyleTest, AnOwnedOffsetStartsAtZeroAndIsFreedOnce)
{
    RectOffset* offset = OrvaneNew<RectOffset>();
    offset->ctor();
    EXPECT_EQ(offset->get_left() + offset->get_right() + offset->get_top() + offset->get_bottom(), 0);
    // Four different values, so a mixed-up side would show: horizontal is 3 + 4 = 7 and vertical
    // is 5 + 6 = 11.
    offset->set_left(3);
    offset->set_right(4);
    offset->set_top(5);
    offset->set_bottom(6);
    EXPECT_EQ(offset->get_horizontal(), 7);
    EXPECT_EQ(offset->get_vertical(), 11);
    EXPECT_EQ(OrvaneStringToUTF8(offset->ToString()), "RectOffset (l:3 r:4 t:5 b:6)");
    offset->Destroy();
    // The second call finds m_Ptr already null and must do nothing; using the offset afterwards
    // raises instead of reading freed memory.
    offset->Destroy();
    EXPECT_EQ(offset->m_Ptr, nullptr);
    EXPECT_EQ(RaisedException([&] { offset->get_left(); }), "ArgumentNullException: Value cannot be null.\nParameter name: _vorel_self");
}

TEST_F(ManagedGUIStyleTest, AStateFreesOnlyTheRecordItOwns)
{
    VorelEngine::GUIStyleState* borrowed = OrvaneNew<VorelEngine::GUIStyleState>();
    borrowed->ctor();
    void* record = borrowed->m_Ptr;
    ASSERT_NE(record, nullptr);
    // Setting a source style is what turns the state into a borrowed one; its record came from its
    // own constructor.
    borrowed->m_SourceStyle = VorelEngine::GUIStyle::New();
    borrowed->Finalize();
    EXPECT_EQ(borrowed->m_Ptr, record) << "a borrowed state is its style's";
    // Without a source style the state owns its record again, so this Finalize frees it and clears
    // m_Ptr.
    borrowed->m_SourceStyle = nullptr;
    borrowed->Finalize();
    EXPECT_EQ(borrowed->m_Ptr, nullptr);
    // Finalize accepts a state whose record is gone, while a direct Cleanup raises for the null
    // pointer.
    borrowed->Finalize();
    EXPECT_EQ(RaisedExceptionClass([&] { borrowed->Cleanup(); }), "System.ArgumentNullException");
}

TEST_F(ManagedGUIStyleTest, HeightDependsOnWidthOnlyForUnfixedWrappedText)
{
    struct Case
    {
        float fixedHeight;
        uint8_t wordWrap;
        int32_t imagePosition;
        bool depends;
    };
    // The second row is the one that depends on width, and each other row changes a single input
    // of it: a fixed height of 20, image position 2, or word wrap off. Each input is thus shown to
    // decide the result alone.
    const Case cases[] = {
        { 20.0f, 1, 0, false },
        { 0.0f, 1, 0, true },
        { 0.0f, 1, 2, false },
        { 0.0f, 0, 0, false },
    };
    VorelEngine::GUIStyle* style = VorelEngine::GUIStyle::New();
    for (const Case& test : cases)
    {
        // One style serves all rows, so every row writes all three fields and nothing carries over
        // from the row before.
        RecordOf(style).m_FixedHeight = test.fixedHeight;
        RecordOf(style).m_WordWrap = test.wordWrap;
        RecordOf(style).m_ImagePosition = test.imagePosition;
        EXPECT_EQ(style->get_heightDependsOnWidth(), test.depends) << test.fixedHeight << " " << int(test.wordWrap) << " " << test.imagePosition;
    }
}

TEST_F(ManagedGUIStyleTest, StretchWidthStoresAnyTrueValueAsOne)
{
    VorelEngine::GUIStyle* style = VorelEngine::GUIStyle::New();
    // The wrapper's setter is given a bool, so the test fetches the internal call itself to pass
    // an integer such as 5.
    auto set = ResolveInternalCallAs<void (*)(VorelEngine::GUIStyle*, int32_t)>("VorelEngine.GUIStyle::set_stretchWidth");
    set(style, 5);
    EXPECT_EQ(RecordOf(style).m_StretchWidth, 1);
    EXPECT_TRUE(style->get_stretchWidth());
    style->set_stretchWidth(false);
    EXPECT_EQ(RecordOf(style).m_StretchWidth, 0);
}

TEST_F(ManagedGUIStyleTest, DrawingNullContentLogsAndDrawsNothing)
{
    // Must exist before Draw runs, or the message would not be recorded.
    LogRecorder log;
    VorelEngine::GUIStyle::New()->Draw(VorelEngine::Rect { 0, 0, 10, 10 }, nullptr, 1);
    EXPECT_EQ(log.WithPrefix("Style.Draw may not be called with GUIContent that is null.").size(), 1u);
}

TEST_F(ManagedGUIStyleTest, ANewSkinHasOneEmptyCustomStyleAndDefaultSettings)
{
    VorelEngine::GUISkin* skin = GUIPassTestSkin();
    // An ASSERT, because the next lines dereference the array.
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    EXPECT_EQ(skin->m_CustomStyles->Length(), 1);
    EXPECT_EQ(skin->m_CustomStyles->Elements()[0], nullptr);
    EXPECT_EQ(skin->m_StyleCache, nullptr);
    const VorelEngine::GUISettings& settings = *skin->m_Settings;
    EXPECT_TRUE(settings.m_DoubleClickSelectsWord && settings.m_TripleClickSelectsLine);
    EXPECT_EQ(settings.m_CursorColor.a, 1.0f);
    EXPECT_EQ(settings.m_CursorFlashSpeed, -1.0f);
    EXPECT_EQ(settings.m_SelectionColor.r, 0.5f);
    EXPECT_EQ(settings.m_SelectionColor.b, 1.0f);
}
}
