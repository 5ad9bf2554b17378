/*
 * Tests how a GUI pass lays out and ends, and which exceptions count as a quiet way to leave it;
 * the display mask lookup, the clipboard and calls made outside a pass are covered as well.
 * RunGUICall and RunGUIPass drive the passes, and the tests then read the static layout, content
 * and exit-count state these leave behind. Within a test the order of passes therefore matters,
 * and tests that run passes use their own owner ids. The small classes registered first give the
 * runtime types to look up and raise.
 */
#include "managed/engine-api/imgui/GUIUtility.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUILayoutGroup.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUITargetAttribute.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace GUIUtilityTesting
{
// Derives from the exit exception, which the quiet-exit test must not accept.
struct DerivedExit : VorelEngine::GUIPassExitException {};
// A class with an OnGUI method but no display attribute.
struct PlainPanel : OrvaneObject
{
    void OnGUI() {}
};
// One whose OnGUI runs on displays 1 and 3.
struct SecondDisplayPanel : OrvaneObject
{
    void OnGUI() {}
};
}

// The last argument makes the exit exception the runtime base class, so the test meets a true
// subclass and not an unrelated type.
ORVANE_CLASS(GUIUtilityTesting::DerivedExit, "VorelEngineTests", "DerivedExit", kIMGUIModule, VorelEngine::GUIPassExitException) {}
ORVANE_CLASS(GUIUtilityTesting::PlainPanel, "VorelEngineTests", "PlainPanel", kIMGUIModule, System::Object)
{
    ORVANE_METHOD("OnGUI", &GUIUtilityTesting::PlainPanel::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(GUIUtilityTesting::SecondDisplayPanel, "VorelEngineTests", "SecondDisplayPanel", kIMGUIModule, System::Object)
{
    ORVANE_METHOD("OnGUI", &GUIUtilityTesting::SecondDisplayPanel::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
    // The lambda fills in the attribute object by writing the mask directly. Binary 1010 is 2 + 8,
    // so bits 1 and 3 are set.
    ORVANE_METHOD_ATTRIBUTE_WITH("OnGUI", VorelEngine::GUITargetAttribute,
        [](OrvaneObject* attribute) { static_cast<VorelEngine::GUITargetAttribute*>(attribute)->m_DisplayMask = 0b1010; });
}

namespace
{
using namespace VorelEngine;

class GUIUtilityTest : public ::testing::Test
{
protected:
    GUIUtilityTest() { InstallGUIPassBindings(); }

    ScopedFixtureMonoManager m_Scripting;
};

// The inner exception is written straight into its field, since the creating call is given only a
// class and a message. Nesting calls to this function builds chains of wrappers.
System::Exception* NewException(OrvaneClass* klass, System::Exception* inner = nullptr)
{
    System::Exception* exception = static_cast<System::Exception*>(OrvaneCreateException(klass, "test"));
    exception->_innerException = inner;
    return exception;
}

TEST_F(GUIUtilityTest, OnlyTheExactExitExceptionEndsAPassQuietly)
{
    OrvaneClass* wrapper = OrvaneClassOf<System::Reflection::TargetInvocationException>();
    OrvaneClass* exit = OrvaneClassOf<GUIPassExitException>();
    struct Case
    {
        const char* what;
        System::Exception* exception;
        bool quiet;
    };
    // Covers both ways the unwrapping loop can stop, at an exception that is no wrapper and at
    // null, and the exact class test that follows it.
    const Case cases[] = {
        { "wrapped exit", NewException(wrapper, NewException(exit)), true },
        { "twice wrapped exit", NewException(wrapper, NewException(wrapper, NewException(exit))), true },
        { "plain exit", NewException(exit), true },
        { "argument exception", NewException(OrvaneClassOf<System::ArgumentException>()), false },
        { "subclass of exit", NewException(OrvaneClassOf<GUIUtilityTesting::DerivedExit>()), false },
        { "wrapper without inner", NewException(wrapper), false },
        { "null", nullptr, false },
    };
    // The count is a running total, so only the difference says anything about this test.
    const int32_t exitsBefore = GUIPassExitCount();
    for (const Case& test : cases)
        EXPECT_EQ(GUIUtility::EndGUIFromException(test.exception), test.quiet) << test.what;
    // One exit per row, null included; the 7 has to change when a row is added or removed.
    EXPECT_EQ(GUIPassExitCount() - exitsBefore, 7) << "the exit hook runs every time";
}

TEST_F(GUIUtilityTest, EntryPointsWithoutHandlersDoNothing)
{
    // With no handler set, both functions fall back to false and the two capture calls below
    // return without doing anything.
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, nullptr));
    EXPECT_FALSE(GUIUtility::EndContainerGUIFromException(NewException(OrvaneClassOf<System::ArgumentException>())));
    GUIUtility::TakeCapture();
    GUIUtility::RemoveCapture();
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(System::TypeOf<GUIUtilityTesting::PlainPanel*>(), OrvaneNewString("OnGUI")), -1)
        << "no attribute";
    // A missing method and a missing attribute give the same -1, while a null type raises.
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(System::TypeOf<GUIUtilityTesting::PlainPanel*>(), OrvaneNewString("Missing")), -1);
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(System::TypeOf<GUIUtilityTesting::SecondDisplayPanel*>(), OrvaneNewString("OnGUI")), 0b1010);
    EXPECT_EQ(RaisedExceptionClass([] { GUITargetAttribute::GetGUITargetAttrValue(nullptr, OrvaneNewString("OnGUI")); }),
        "System.NullReferenceException");
}

TEST_F(GUIUtilityTest, ControlsOutsideAPassRaiseArgumentException)
{
    // No pass is started in this test, so the GUI depth is 0 when the controls are called.
    GUIStyle* style = GUIStyle::New();
    EXPECT_EQ(RaisedExceptionClass([&] { GUI::Label(Rect { 0, 0, 10, 10 }, GUIContent::get_none(), style); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([] { GUI::get_skin(); }), "System.ArgumentException");
}

TEST_F(GUIUtilityTest, TheClipboardGoesThroughThePasteboard)
{
    GUIUtility::set_systemCopyBuffer(OrvaneNewString("copied text"));
    EXPECT_EQ(OrvaneStringToUTF8(GUIUtility::get_systemCopyBuffer()), "copied text");
    // Setting null empties the clipboard: what comes back is an empty string.
    GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_EQ(OrvaneStringToUTF8(GUIUtility::get_systemCopyBuffer()), "");
}

// The owner's cached top-level group, as the layout event left it.
GUILayoutGroup* TopLevelOf(int32_t owner)
{
    // Starts as null so that a failed lookup gives a null result. The check is an EXPECT because
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns
    // one. Callers dereference the result, so the owner must have had a layout pass before.
    GUILayoutUtility::LayoutCache* cache = nullptr;
    EXPECT_TRUE(GUILayoutUtility::s_LayoutCaches->TryGetValue(owner, &cache));
    return cache != nullptr ? cache->m_TopLevel : nullptr;
}

TEST_F(GUIUtilityTest, EndGUILaysOutOnlyALayoutEventOfALayoutPass)
{
    const int32_t owner = 9101;
    // Records one label entry in whichever layout is current when it runs. It is a lambda so that
    // the same content can be recorded in all three passes.
    auto record = [] { GUILayoutUtility::GetRect(GUIContent::Temp(OrvaneNewString("x")), GUIPassTestSkin()->m_Label, nullptr); };
    InputEvent layout(0);
    layout.type = kInputEventLayout;

    // The final 1 is the layout type, so together with the layout event this pass meets both
    // conditions of EndGUI and the entry gets the label's size.
    RunGUICall(owner, layout, record, 1);
    EXPECT_EQ(GUIContent::s_Text->m_Text, nullptr) << "the shared content is cleared";
    GUILayoutEntry* entry = TopLevelOf(owner)->m_Entries->get_Item(0);
    EXPECT_EQ(entry->rect.m_Width, kGUIPassLabelSize.x);
    EXPECT_EQ(entry->rect.m_Height, kGUIPassLabelSize.y);

    // Layout type 0: recorded by hand, never laid out, the owner's cache still selected.
    RunGUICall(owner, layout, [&] {
        GUILayoutUtility::Begin(owner);
        record();
        // Any id other than the owner's will do; the check after the pass could not tell a fresh
        // selection from an untouched one without this switch.
        GUILayoutUtility::SelectCache(77, true);  // EndGUI selects the owner's cache again
    }, 0);
    EXPECT_EQ(GUILayoutUtility::s_Current->m_TopLevel, TopLevelOf(owner));
    // Read again from the cache, because the earlier pointer belongs to the first pass and holds
    // its laid-out width.
    entry = TopLevelOf(owner)->m_Entries->get_Item(0);
    EXPECT_EQ(entry->rect.m_Width, 0.0f) << "layout type 0 lays nothing out";

    InputEvent repaint(0);
    repaint.type = kInputEventRepaint;
    RunGUICall(owner, repaint, record, 1);
    // entry still comes from the pass with layout type 0. This pass has type 1 but a repaint
    // event, so EndGUI skips the layout and the width stays 0.
    EXPECT_EQ(entry->rect.m_Width, 0.0f) << "a repaint is not laid out";
}

TEST_F(GUIUtilityTest, AnExceptionOfTheLayoutStepStillEndsThePassAndReachesTheEngine)
{
    const int32_t exitsBefore = GUIPassExitCount();
    InputEvent layout(0);
    layout.type = kInputEventLayout;
    // OnGUI itself succeeds here. The missing style makes the layout step in EndGUI raise, which
    // leads through its catch block.
    const GUIPassResult result = RunGUICall(9102, layout, [] { GUILayoutUtility::s_Current->m_TopLevel->m_Style = nullptr; }, 1);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.exceptionClass, "System.NullReferenceException");
    // Exactly one: the catch block runs the hook and rethrows, so the call after the try block is
    // not reached.
    EXPECT_EQ(GUIPassExitCount() - exitsBefore, 1);
}

TEST_F(GUIUtilityTest, OnGUIThatAsksToLeaveEndsQuietly)
{
    const GUIPassResult exits = RunGUIPass(9103, kInputEventRepaint, [] {
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<GUIPassExitException>(), nullptr));
    });
    // Quiet does not mean that nothing was raised: the result reports both the exception and how
    // it was judged.
    EXPECT_TRUE(exits.raised);
    EXPECT_TRUE(exits.quiet);
    // Uses the same owner again, so this also shows that an earlier quiet exit does not hide a
    // later error.
    const GUIPassResult fails = RunGUIPass(9103, kInputEventRepaint, [] { System::RaiseNew<System::ArgumentException>("bad"); });
    EXPECT_FALSE(fails.quiet);
}
}
