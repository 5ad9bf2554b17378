/*
 * Checks the input field's caret, highlight, view range, blinking and pointer selection on a live
 * field in a test scene. Tests mostly build a focused field, move its anchor and focus or send it
 * pointer records, let passes or frames run, and then read the mesh, the label's text or the
 * field's own state. Mesh checks need a pass after the change, since the geometry is rebuilt
 * there; blink and drag checks need frames, since coroutines advance with them. A second fixture
 * covers drawing after the scene's input module is gone.
 */
#include "managed/ui-package/widgets/input-field/InputField.h"

#include <gtest/gtest.h>

#include <string>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/text/TextGenerator.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/input-field/InputFieldTestScene.h"

namespace
{
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace InputFieldTests;

class InputFieldCaretTest : public InputFieldTestScene
{
protected:
    // The focus is checked here, because without it no caret is drawn and presses merely select
    // the field, which would make later failures hard to read.
    InputField* FocusedField(const char* text, UiLineMode mode = OneLine, float height = 20.0f)
    {
        SetPlatform(0);
        InputField* field = MakeField(100.0f, height);
        field->SetLineMode(mode);
        field->set_text(OrvaneNewString(text));
        Focus(field);
        EXPECT_TRUE(field->HasEditFocus());
        return field;
    }
    // RefreshLabel comes last, so the view is fitted to the new positions before a test reads the
    // label's text.
    static void PlaceCaret(InputField* field, int32_t anchor, int32_t focus)
    {
        field->SetAnchorIndex(anchor);
        field->SetFocusIndex(focus);
        field->RefreshLabel();
    }
    // A left-button pointer over a point of the label (from its pivot).
    static UiPointerEventData* PointerAt(InputField* field, Vector2 local)
    {
        auto* record = OrvaneNew<UiPointerEventData>();
        record->ctor(nullptr);
        const VorelEngine::Vector3 world = field->GetLabel()->get_transform()->TransformPoint(VorelEngine::Vector3 { local.x, local.y, 0.0f });
        record->m_ScreenPosition = Vector2 { world.x, world.y };
        return record;
    }
    // The index counts from the start of the view, as the label's generator holds only the text
    // shown, and the result is in generator pixels.
    static float CursorX(InputField* field, int32_t index)
    {
        return field->GetLabel()->GetRenderGenerator()->get_characters()->get_Item(index).cursorPos.x;
    }
    static int32_t CaretMeshVertices(InputField* field) { return field->GetCursorMesh()->get_vertices()->Length(); }
};

TEST_F(InputFieldCaretTest, AnUnfocusedFieldUploadsAnEmptyMeshAndAFocusedOneItsCaret)
{
    SetPlatform(0);
    InputField* field = MakeField();
    field->set_text(OrvaneNewString("abc"));
    RunPass();
    ASSERT_NE(field->m_CursorRenderer, nullptr);
    // The caret object exists even without focus; its mesh is simply empty.
    EXPECT_EQ(CaretMeshVertices(field), 0);
    Focus(field);
    PlaceCaret(field, 1, 1);
    RunPass();
    EXPECT_EQ(CaretMeshVertices(field), 4);
    EXPECT_TRUE(field->m_CursorRect->get_transform()->GetParent() == field->get_transform()) << "beside the label";
}

TEST_F(InputFieldCaretTest, ARateOfZeroShowsASteadyCaretWithoutARoutine)
{
    SetPlatform(0);
    InputField* field = MakeField();
    // Set before focusing, so that no flash routine is started at all.
    field->SetFlashRate(0.0f);
    Focus(field);
    EXPECT_EQ(field->m_FlashRoutine, nullptr);
    Frames(60);
    EXPECT_TRUE(field->m_CursorShown);

    InputField* blinking = FocusedField("a");
    EXPECT_NE(blinking->m_FlashRoutine, nullptr);
    // The frames must carry the clock past half a period, about 0.59 s, but not past the full 1.18
    // s, when the caret would be on again.
    Frames(40);
    EXPECT_FALSE(blinking->m_CursorShown) << "off in the second half of the 1/0.85 s period";
}

TEST_F(InputFieldCaretTest, ASelectionOverTwoLinesIsTwoQuadsCutAtTheLabelsRightEdge)
{
    InputField* field = FocusedField("", LinesEnterBreaks, 40.0f);
    // Lets the fourteen letters run past the label on one line; if they wrapped, there would be
    // more than two quads.
    field->GetLabel()->set_horizontalOverflow(1);
    field->set_text(OrvaneNewString("abcdefghijklmn\nxy"));
    // The range 2 to 16 takes in the line break and the x, and so touches both lines.
    PlaceCaret(field, 2, 16);
    RunPass();
    VertexHelper* helper = OrvaneNew<VertexHelper>();
    helper->ctor();
    field->EmitHighlight(helper, Vector2 { 0.0f, 0.0f });
    EXPECT_EQ(helper->get_VertexCount(), 8);
    EXPECT_EQ(helper->get_IndexCount(), 12);
    VorelEngine::UIVertex right;
    // Vertex 1 is the bottom right corner of the first quad, the one on the overflowing line.
    helper->ReadVertex(right, 1);
    EXPECT_FLOAT_EQ(right.position.x, field->GetLabel()->GetOwnRect()->get_rect().get_xMax());
    helper->Dispose();
}

TEST_F(InputFieldCaretTest, WithTheKeyboardsOwnTextLineNoCaretObjectIsMade)
{
    // The platform is left at the scene's default here, where the native text line is in use until
    // SetHideNativeInput changes that.
    InputField* field = MakeField();
    field->set_text(OrvaneNewString("abc"));
    Focus(field);
    RunPass();
    EXPECT_EQ(field->m_CursorRenderer, nullptr);
    field->SetHideNativeInput(true);
    field->MarkCursorDirty();
    RunPass();
    EXPECT_NE(field->m_CursorRenderer, nullptr);
}

TEST_F(InputFieldCaretTest, AOneLineViewScrollsToACaretPastItsEndButNotBack)
{
    const std::string text = "abcdefghijklmno";
    InputField* field = FocusedField(text.c_str());
    // Taken from the label instead of written as a number, so the test doesn't depend on how many
    // characters fit.
    const size_t shown = LabelTextOf(field).size();
    ASSERT_LT(shown, text.size());
    EXPECT_EQ(LabelTextOf(field), text.substr(0, shown));
    // If ten characters fit, the views in turn are 5 to 15, the same again for a caret at 10, and
    // 2 to 12 for a caret at 2.
    PlaceCaret(field, 15, 15);
    EXPECT_EQ(LabelTextOf(field), text.substr(text.size() - shown)) << "the view ends at the caret";
    PlaceCaret(field, 10, 10);
    EXPECT_EQ(LabelTextOf(field), text.substr(text.size() - shown)) << "a caret inside keeps the view";
    PlaceCaret(field, 2, 2);
    EXPECT_EQ(LabelTextOf(field), text.substr(2, shown)) << "the view starts at the caret";
    EXPECT_TRUE(field->RangeInView());
}

TEST_F(InputFieldCaretTest, APressOnAFocusedFieldPlacesTheCaretAtTheNearestBoundary)
{
    InputField* field = FocusedField("abcdef");
    RunPass();
    // Label units: generator pixels over the label's pixel ratio; a character is 10 pixels wide.
    const float ppu = field->GetLabel()->UnitPixelRatio();
    const float start = CursorX(field, 2) / ppu;
    // With characters 10 pixels wide, 2 pixels in is nearer the start and gives 2; the 7 pixels
    // used next are nearer the end and give 3.
    field->HandlePointerDown(PointerAt(field, Vector2 { start + 2.0f / ppu, 0.0f }));
    EXPECT_EQ(field->get_RangeAnchor(), 2);
    EXPECT_EQ(field->get_RangeFocus(), 2);
    field->HandlePointerDown(PointerAt(field, Vector2 { start + 7.0f / ppu, 0.0f }));
    EXPECT_EQ(field->get_CursorIndex(), 3);

    InputField* other = MakeField();
    other->set_text(OrvaneNewString("xyz"));
    other->HandlePointerDown(PointerAt(other, Vector2 { 0.0f, 0.0f }));
    EXPECT_EQ(other->get_CursorIndex(), 0) << "an unfocused field is only selected";
    EXPECT_TRUE(other->m_ActivatePending);
}

TEST_F(InputFieldCaretTest, DraggingOutToTheLeftStepsTheFocusUntilTheDragEnds)
{
    InputField* field = FocusedField("abcdefghijklmno");
    PlaceCaret(field, 15, 15);
    RunPass();
    // Far enough left to be outside the label, so the hit gives the first character in view and
    // the drag routine starts.
    UiPointerEventData* drag = PointerAt(field, Vector2 { -80.0f, 0.0f });
    const int32_t viewStart = field->m_ViewStart;
    field->HandleBeginDrag(drag);
    field->HandleDrag(drag);
    const int32_t first = field->get_RangeFocus();
    // The hit itself gives viewStart + 0, and the routine steps once more before HandleDrag
    // returns.
    EXPECT_EQ(first, viewStart - 1) << "the first character shown, then the routine's first step at once";
    EXPECT_EQ(field->get_RangeAnchor(), 15);
    Frames(2);
    EXPECT_EQ(field->get_RangeFocus(), first) << "0.05 s have not passed";
    Frames(2);
    EXPECT_EQ(field->get_RangeFocus(), first - 1);
    Frames(3);
    EXPECT_EQ(field->get_RangeFocus(), first - 2);
    field->HandleEndDrag(drag);
    const int32_t atEnd = field->get_RangeFocus();
    // The routine is still waiting when the drag ends. It has to wake, find m_Dragging false and
    // leave without a step, which also clears m_DragRoutine.
    Frames(12);
    EXPECT_EQ(field->get_RangeFocus(), atEnd);
    EXPECT_EQ(field->m_DragRoutine, nullptr);
}

TEST_F(InputFieldCaretTest, ADragCutShortByADisableScrollsAgainAfterwards)
{
    InputField* field = FocusedField("abcdefghijklmno");
    PlaceCaret(field, 15, 15);
    RunPass();
    UiPointerEventData* drag = PointerAt(field, Vector2 { -80.0f, 0.0f });
    field->HandleBeginDrag(drag);
    field->HandleDrag(drag);
    VorelEngine::Coroutine* cutShort = field->m_DragRoutine;
    ASSERT_NE(cutShort, nullptr);
    // Disabling stops the routine before it reaches its own last line, so the stored handle must
    // be cleared elsewhere; otherwise HandleDrag would see it as running and never scroll again.
    field->set_enabled(false);
    field->set_enabled(true);
    field->HandleBeginDrag(drag);
    field->HandleDrag(drag);
    EXPECT_NE(field->m_DragRoutine, nullptr);
    EXPECT_NE(field->m_DragRoutine, cutShort) << "a new routine";
}
}

namespace
{
class InputFieldCaretFallbackTest : public InputFieldTests::InputFieldTestScene
{
};

TEST_F(InputFieldCaretFallbackTest, TheCaretIsDrawnWithoutAnInputSource)
{
    SetPlatform(0);
    VorelEngine::UI::InputField* field = MakeField();
    field->set_text(OrvaneNewString("ab"));
    Focus(field);
    field->set_CursorIndex(1);
    // Removed after focusing, so the field is still being edited when EmitCursor finds no input
    // source and takes its other branch.
    VorelEngine::Object::DestroyImmediate(module);
    field->MarkCursorDirty();
    RunPass();
    EXPECT_EQ(field->GetCursorMesh()->get_vertices()->Length(), 4) << "the composition position went to the engine input";
}
}
