// What the input field shows besides its text: the view range, the blinking caret, the
// selection highlight and the hidden caret object that draws them, and pointer selection.
#include <algorithm>
#include <cmath>

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/math/Plane.h"
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/display-and-input/Display.h"
#include "managed/engine-api/services/display-and-input/Screen.h"
#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"
#include "managed/engine-api/text/TextGenerator.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

namespace VorelEngine::UI
{
namespace
{
constexpr HideFlags kNotSaved = static_cast<HideFlags>(52);
constexpr float kOneLineDragDelay = 0.05f;
constexpr float kMultiLineDragDelay = 0.1f;

using LineList = System::Collections::Generic::List<UILineInfo>;
using CharList = System::Collections::Generic::List<UICharInfo>;

// The last line gets its leading back, since no line follows that needs the gap: topY 0, height 18
// and leading 2 give -18 for an inner line but -16 for the last, so a text that just fits isn't
// scrolled for empty space.
float LineBottom(LineList* lines, int32_t count, int32_t line)
{
    const UILineInfo& info = lines->get_Item(line);
    const float bottom = info.topY - static_cast<float>(info.height);
    return line == count - 1 ? bottom + info.leading : bottom;
}

// Yields once before its first test, so StartCoroutine returns and m_FlashRoutine is stored before
// the last line here can clear it. The phase is worked out from m_FlashEpoch on every frame, so
// StartFlash can restart the blink by moving the epoch, without a new routine.
OrvaneCoroutine Flash(InputField* field)
{
    field->m_CursorShown = true;
    co_yield nullptr;
    while (field->m_Focused && field->m_FlashRate > 0.0f)
    {
        const float period = 1.0f / field->m_FlashRate;
        // The caret is on in the first half of a period. At a rate of 0.85 the period is about
        // 1.18 s, so it goes off about 0.59 s after the epoch.
        const bool on = std::fmod(Time::get_unscaledTime() - field->m_FlashEpoch, period) < period * 0.5f;
        if (on != field->m_CursorShown)
        {
            field->m_CursorShown = on;
            // With a range selected the highlight is drawn instead of the caret, so a flip of the
            // flag needs no new mesh.
            if (!field->HasRange())
                field->MarkCursorDirty();
        }
        co_yield nullptr;
    }
    // Cleared on leaving, because EnsureFlashRunning starts a routine only when this is null.
    field->m_FlashRoutine = nullptr;
}

// Repeats a one-step move of the focus while the pointer is held outside the label, since a still
// pointer need not send further drag events. It ends when the drag ends or HandleDrag finds the
// pointer inside again.
OrvaneCoroutine DragScroll(InputField* field, UiPointerEventData* eventData)
{
    while (field->m_Dragging && field->m_DragOutside)
    {
        // Measured afresh on each pass from the event record the routine was started with, so the
        // record must stay usable for as long as the routine runs.
        const Vector2 point = field->LocalPointOf(eventData);
        const Rect rect = field->m_Label->GetOwnRect()->get_rect();
        // A multi-line field scrolls by lines and looks at y alone; a one-line field scrolls by
        // characters and looks at x alone. Leaving a one-line field through its top therefore
        // starts the routine but moves nothing.
        if (field->IsMultiLine())
        {
            if (point.y > rect.get_yMax())
                field->StepUp(true, true);
            else if (point.y < rect.get_yMin())
                field->StepDown(true, true);
        }
        else if (point.x < rect.get_xMin())
            field->StepLeft(true, false);
        else if (point.x > rect.get_xMax())
            field->StepRight(true, false);
        field->RefreshLabel();
        // A real-time wait keeps the scroll speed independent of the game's time scale.
        RealtimeDelay* delay = OrvaneNew<RealtimeDelay>();
        delay->ctor(field->IsMultiLine() ? kMultiLineDragDelay : kOneLineDragDelay);
        co_yield delay;
    }
    // HandleDrag starts no second routine while this is set, so it must be cleared for the next
    // drag outside.
    field->m_DragRoutine = nullptr;
}
}

// ---- View ----

void InputField::FitViewToIndex(int32_t index)
{
    TextGenerator* generator = GetEditGenerator();
    const int32_t lineCount = generator->get_lineCount();
    if (lineCount <= 0)
        return;
    const Vector2 extents = generator->get_rectExtents().get_size();
    if (IsMultiLine())
    {
        LineList* lines = generator->get_lines();
        const int32_t caretLine = LineOfChar(index, generator);
        int32_t first;
        if (m_ViewEnd < index)
        {
            m_ViewEnd = LineEndIndex(generator, caretLine);
            first = caretLine;
            while (first > 0 && lines->get_Item(first - 1).topY - LineBottom(lines, lineCount, caretLine) <= extents.y)
                --first;
        }
        else
        {
            // A caret above the view pulls the start up to its line; otherwise the start is kept
            // and the lines below it are measured again, as the text may have changed.
            if (index < m_ViewStart)
                m_ViewStart = LineStartIndex(generator, caretLine);
            first = LineOfChar(m_ViewStart, generator);
            int32_t last = first;
            const float top = lines->get_Item(first).topY;
            float bottom = LineBottom(lines, lineCount, first);
            while (last < lineCount - 1)
            {
                // On a break, bottom belongs to the line that did not fit. The upward loop below
                // then finds no room either, because lines above lie higher still. It adds lines
                // only when the text ran out first, which fills the view after lines at the end
                // were deleted.
                bottom = LineBottom(lines, lineCount, last + 1);
                if (top - bottom > extents.y)
                    break;
                ++last;
            }
            m_ViewEnd = LineEndIndex(generator, last);
            while (first > 0 && lines->get_Item(first - 1).topY - bottom <= extents.y)
                --first;
        }
        // Snapped to the start of a line, so a multi-line view begins with a whole line.
        m_ViewStart = LineStartIndex(generator, first);
        return;
    }

    CharList* characters = generator->get_characters();
    const int32_t visible = std::max(0, generator->get_visibleCharacterCount());
    const float width = extents.x;
    // Indices outside the character list count as zero width, so the loops below can't read past
    // it.
    auto widthOf = [&](int32_t i) { return i >= 0 && i < characters->get_Count() ? characters->get_Item(i).charWidth : 0.0f; };
    // The text may have become shorter since the last call. This has to come before the comparison
    // with index, which relies on an end that still exists.
    if (m_ViewEnd > visible)
        m_ViewEnd = visible;
    float sum = 0.0f;
    // The second condition keeps a scrolled view full when text is deleted at its end. With ten
    // equal characters fitting and a view of 5 to 15, deleting the last one clamps the end to 14,
    // which equals the caret, and the view becomes 4 to 14.
    if (index > m_ViewEnd || (index == m_ViewEnd && m_ViewStart > 0))
    {
        m_ViewEnd = index;
        // Walks back from the caret until the next character would not fit. With width 100,
        // characters of 10 and index 15, it takes 14 down to 5 and stops at 4, so the view starts
        // at 5.
        int32_t j = index - 1;
        for (; j >= 0; --j)
        {
            if (sum + widthOf(j) > width)
                break;
            sum += widthOf(j);
        }
        m_ViewStart = j + 1;
    }
    else
    {
        if (index < m_ViewStart)
            m_ViewStart = index;
        // An empty view at the start lets the loop below measure it again from zero; in the other
        // branch sum already holds the width of the characters taken.
        m_ViewEnd = m_ViewStart;
    }
    while (m_ViewEnd < visible)
    {
        sum += widthOf(m_ViewEnd);
        if (sum > width)
            break;
        ++m_ViewEnd;
    }
}

// Both ends are inclusive, because a caret may stand after the last character shown, at m_ViewEnd
// itself.
bool InputField::RangeInView()
{
    const int32_t anchor = AnchorIndex();
    const int32_t focus = FocusIndex();
    return anchor >= m_ViewStart && anchor <= m_ViewEnd && focus >= m_ViewStart && focus <= m_ViewEnd;
}

// ---- Caret object and geometry ----

void InputField::RebuildCursorGeometry()
{
    // The keyboard's own text line shows the text on these systems; no caret is drawn.
    if (!HideNativeInputPlatform() && !m_HideNativeInput)
        return;
    // The caret object is made on the first rebuild that has a label, and kept in m_CursorRenderer
    // for later ones.
    if (Object::op_Equality(m_CursorRenderer, nullptr) && Object::op_Inequality(m_Label, nullptr))
    {
        GameObject* caret = OrvaneNew<GameObject>();
        caret->ctor(System::String_Concat(get_gameObject()->get_name(), OrvaneNewString(" Input Caret")));
        caret->set_hideFlags(kNotSaved);
        RectTransform* rect = caret->AddComponent<RectTransform>();
        CanvasRenderer* renderer = caret->AddComponent<CanvasRenderer>();
        caret->get_transform()->SetParent(m_Label->get_transform()->get_parent(), true);
        // Siblings draw in order, so being first puts the highlight behind the label's text
        // instead of over it.
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        m_CursorRect = rect;
        m_CursorRenderer = renderer;
        RefreshCursorMaterial();
        // Keeps a layout group on the shared parent from giving the caret a place of its own,
        // which would undo MatchCursorRect.
        caret->AddComponent<LayoutElement>()->set_IsLayoutIgnored(true);
        MatchCursorRect();
    }
    // Still null when there was no label to put the caret beside.
    if (Object::op_Equality(m_CursorRenderer, nullptr))
        return;
    Mesh* mesh = GetCursorMesh();
    FillCursorMesh(mesh);
    m_CursorRenderer->SetMesh(mesh);
}

// The caret mesh is built in the label's local coordinates but drawn by a sibling object, so the
// two rectangles must agree in all eight values or the caret drifts from the text.
void InputField::MatchCursorRect()
{
    if (Object::op_Equality(m_Label, nullptr) || Object::op_Equality(m_CursorRect, nullptr))
        return;
    RectTransform* label = m_Label->GetOwnRect();
    RectTransform* caret = m_CursorRect;
    // When nothing differs no setter is called, so repeated calls leave the transform untouched.
    if (caret->get_localPosition() == label->get_localPosition() && caret->get_localRotation() == label->get_localRotation()
        && caret->get_localScale() == label->get_localScale() && caret->get_anchorMin() == label->get_anchorMin()
        && caret->get_anchorMax() == label->get_anchorMax() && caret->get_anchoredPosition() == label->get_anchoredPosition()
        && caret->get_sizeDelta() == label->get_sizeDelta() && caret->get_pivot() == label->get_pivot())
        return;
    caret->set_localPosition(label->get_localPosition());
    caret->set_localRotation(label->get_localRotation());
    caret->set_localScale(label->get_localScale());
    caret->set_anchorMin(label->get_anchorMin());
    caret->set_anchorMax(label->get_anchorMax());
    caret->set_anchoredPosition(label->get_anchoredPosition());
    caret->set_sizeDelta(label->get_sizeDelta());
    caret->set_pivot(label->get_pivot());
}

// An unfocused field still copies its empty helper to the mesh, which removes the caret or
// highlight drawn before. The helper is disposed on both the normal and the throwing path.
void InputField::FillCursorMesh(Mesh* mesh)
{
    VertexHelper* vertices = OrvaneNew<VertexHelper>();
    vertices->ctor();
    try
    {
        if (m_Focused)
        {
            // The shift that brings the label's origin onto whole pixels; caret and highlight are
            // moved by it to line up with the text.
            const Vector2 offset = m_Label->SnapPointToPixels(Vector2 { 0.0f, 0.0f });
            if (HasRange())
                EmitHighlight(vertices, offset);
            else
                EmitCursor(vertices, offset);
        }
        vertices->CopyToMesh(mesh);
    }
    catch (...)
    {
        vertices->Dispose();
        throw;
    }
    vertices->Dispose();
}

// The four vertices are made once and reused. EmitCursor overwrites colour and position on each
// draw; the other values stay as simpleVert gives them.
void InputField::MakeCursorQuad()
{
    m_CursorQuad = OrvaneNewArrayOf<UIVertex>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex::simpleVert;
        vertex.uv0 = Vector2 { 0.0f, 0.0f };
        (*m_CursorQuad)[i] = vertex;
    }
}

void InputField::EmitCursor(VertexHelper* vertices, Vector2 offset)
{
    if (!m_CursorShown)
        return;
    if (m_CursorQuad == nullptr)
        MakeCursorQuad();
    // The label's generator holds just the part of the text in view, so the index is taken from
    // m_ViewStart: caret 12 in a view starting at 5 is character 7 here.
    const int32_t index = std::max(0, AnchorIndex() - m_ViewStart);
    TextGenerator* generator = m_Label->GetRenderGenerator();
    if (generator == nullptr || generator->get_lineCount() <= 0)
        return;
    const float ppu = m_Label->UnitPixelRatio();
    CharList* characters = generator->get_characters();
    float x = index < generator->get_characterCount() ? characters->get_Item(index).cursorPos.x : 0.0f;
    // Generator positions are in pixels; dividing by the pixel ratio gives the label's own units,
    // in which the rectangle below is measured.
    x /= ppu;
    const float rightEdge = m_Label->GetOwnRect()->get_rect().get_xMax();
    if (x > rightEdge)
        x = rightEdge;
    const UILineInfo& line = generator->get_lines()->get_Item(LineOfChar(index, generator));
    const float y = line.topY / ppu;
    const float height = static_cast<float>(line.height) / ppu;
    const float width = static_cast<float>(m_CursorWidth);
    // Counter-clockwise from the bottom left. topY is the line's upper edge and y grows upwards,
    // so the lower corners subtract the height.
    const Vector3 corners[4] = { { x, y - height, 0.0f }, { x + width, y - height, 0.0f }, { x + width, y, 0.0f }, { x, y, 0.0f } };
    const Color32 tint = Color32::FromColor(GetCursorTint());
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& vertex = (*m_CursorQuad)[i];
        vertex.color = tint;
        vertex.position = corners[i];
        if (offset.x != 0.0f || offset.y != 0.0f)
        {
            vertex.position.x += offset.x;
            vertex.position.y += offset.y;
        }
    }
    vertices->AppendQuad((*m_CursorQuad)[0], (*m_CursorQuad)[1], (*m_CursorQuad)[2], (*m_CursorQuad)[3]);

    // Where an input method shows its candidates: the caret's top in screen pixels from the top.
    float screenHeight = static_cast<float>(Screen::get_height());
    Canvas* canvas = m_Label->GetCanvas();
    if (Object::op_Inequality(canvas, nullptr))
    {
        const int32_t display = canvas->get_targetDisplay();
        // Display 0, or an index with no entry in the list, keeps the height read from Screen.
        if (display > 0 && display < Display::displays->Length())
            screenHeight = static_cast<float>((*Display::displays)[display]->get_renderingHeight());
    }
    const Vector2 compositionPoint { x, screenHeight - y };
    if (UiInputSource* source = CurrentInputSource())
        source->SetCompositionCursor(compositionPoint);
    else
        Input::set_compositionCursorPos(compositionPoint);
}

// Walks the selected characters and closes one quad at each line's end and one at the selection's
// end.
void InputField::EmitHighlight(VertexHelper* vertices, Vector2 offset)
{
    const int32_t a = std::max(0, AnchorIndex() - m_ViewStart);
    const int32_t b = std::max(0, FocusIndex() - m_ViewStart);
    const int32_t start = std::min(a, b);
    // The last selected character, inclusive: a range from 2 to 16 covers 2 to 15. A range wholly
    // before the view has both ends clamped to 0, so last is -1 and nothing is drawn.
    const int32_t last = std::max(a, b) - 1;
    TextGenerator* generator = m_Label->GetRenderGenerator();
    if (generator == nullptr || generator->get_lineCount() <= 0)
        return;
    const float ppu = m_Label->UnitPixelRatio();
    const Rect labelRect = m_Label->GetOwnRect()->get_rect();
    CharList* characters = generator->get_characters();
    LineList* lines = generator->get_lines();
    const int32_t lineCount = generator->get_lineCount();
    int32_t line = LineOfChar(start, generator);
    int32_t lineEnd = LineEndIndex(generator, line);
    int32_t segmentStart = start;
    const Color32 tint = Color32::FromColor(m_HighlightTint);
    for (int32_t i = start; i <= last && i < generator->get_characterCount(); ++i)
    {
        if (i != lineEnd && i != last)
            continue;
        const UICharInfo& first = characters->get_Item(segmentStart);
        const UICharInfo& end = characters->get_Item(i);
        // The line counter is raised after every quad and may pass the last line, so it is clamped
        // before the lookup.
        const UILineInfo& info = lines->get_Item(std::clamp(line, 0, lineCount - 1));
        const Vector2 topLeft { first.cursorPos.x / ppu, info.topY / ppu };
        Vector2 bottomRight { (end.cursorPos.x + end.charWidth) / ppu, topLeft.y - static_cast<float>(info.height) / ppu };
        // A right end outside the label, on either side, is set to the right edge, so the
        // highlight of an overflowing line stops there.
        if (bottomRight.x > labelRect.get_xMax() || bottomRight.x < labelRect.get_xMin())
            bottomRight.x = labelRect.get_xMax();
        const int32_t k = vertices->get_VertexCount();
        const Vector2 uv { 0.0f, 0.0f };
        vertices->AppendVertex(Vector3 { topLeft.x + offset.x, bottomRight.y + offset.y, 0.0f }, tint, uv);
        vertices->AppendVertex(Vector3 { bottomRight.x + offset.x, bottomRight.y + offset.y, 0.0f }, tint, uv);
        vertices->AppendVertex(Vector3 { bottomRight.x + offset.x, topLeft.y + offset.y, 0.0f }, tint, uv);
        vertices->AppendVertex(Vector3 { topLeft.x + offset.x, topLeft.y + offset.y, 0.0f }, tint, uv);
        // Same corner order as the caret: k is bottom left, k + 1 bottom right, k + 2 top right, k
        // + 3 top left.
        vertices->AppendTriangle(k, k + 1, k + 2);
        vertices->AppendTriangle(k + 2, k + 3, k);
        segmentStart = i + 1;
        ++line;
        lineEnd = LineEndIndex(generator, line);
    }
}

// ---- Blinking ----

void InputField::StartFlash()
{
    if (!m_Focused)
        return;
    m_CursorShown = true;
    m_FlashEpoch = Time::get_unscaledTime();
    EnsureFlashRunning();
}

void InputField::EnsureFlashRunning()
{
    if (!m_Focused)
        return;
    if (m_FlashRate > 0.0f && m_FlashRoutine == nullptr)
        m_FlashRoutine = StartCoroutine(FlashRoutine());
    else if (m_FlashRate <= 0.0f)
        m_CursorShown = true;
}

System::Collections::IEnumerator* InputField::FlashRoutine() { return Flash(this); }

// ---- Pointer selection ----

bool InputField::CanDrag(UiPointerEventData* eventData)
{
    return IsLive() && CanInteract() && eventData->m_Button == LeftButton && Object::op_Inequality(m_Label, nullptr)
        && (m_NativeKeyboard == nullptr || m_HideNativeInput);
}

Vector2 InputField::LocalPointOf(UiPointerEventData* eventData)
{
    Vector2 local { 0.0f, 0.0f };
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Label->GetOwnRect(), eventData->m_ScreenPosition, eventData->GetPressCamera(), &local);
    return local;
}

void InputField::HandlePointerDown(UiPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    if (EventSystem* primary = EventSystem::GetPrimary(); Object::op_Inequality(primary, nullptr))
        primary->Select(get_gameObject(), eventData);
    // Selecting leaves activation pending instead of focusing at once, so this still tells whether
    // the field was being edited before the press.
    const bool wasFocused = m_Focused;
    Selectable::HandlePointerDown(eventData);
    if (!NoScreenKeyboard() && (m_NativeKeyboard == nullptr || !m_NativeKeyboard->get_active()))
    {
        // The screen keyboard isn't up, so this press just asks for it through HandleSelect; the
        // caret isn't moved and the event isn't consumed.
        HandleSelect(eventData);
        return;
    }
    if (wasFocused)
    {
        // CharIndexAtPoint counts from the start of the view, so m_ViewStart is added to get an
        // index into the whole text. Setting both ends to it drops any earlier range.
        const int32_t position = ClampToText(m_ViewStart + CharIndexAtPoint(LocalPointOf(eventData)));
        m_AnchorPos = m_FocusPos = position;
    }
    RefreshLabel();
    eventData->Consume();
}

void InputField::HandleBeginDrag(UiPointerEventData* eventData)
{
    if (CanDrag(eventData))
        m_Dragging = true;
}

void InputField::HandleEndDrag(UiPointerEventData* eventData)
{
    if (CanDrag(eventData))
        m_Dragging = false;
}

void InputField::HandleDrag(UiPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    // Moves the focus alone; the anchor stays where the press put it, and the range spans the two.
    m_FocusPos = ClampToText(m_ViewStart + CharIndexAtPoint(LocalPointOf(eventData)));
    MarkCursorDirty();
    // Must be set before the routine starts, since the routine tests it immediately and takes its
    // first step within StartCoroutine.
    m_DragOutside = !RectTransformUtility::RectangleContainsScreenPoint(m_Label->GetOwnRect(), eventData->m_ScreenPosition, eventData->GetPressCamera());
    if (m_DragOutside && m_DragRoutine == nullptr)
        m_DragRoutine = StartCoroutine(DragScrollRoutine(eventData));
    eventData->Consume();
}

System::Collections::IEnumerator* InputField::DragScrollRoutine(UiPointerEventData* eventData) { return DragScroll(this, eventData); }

// Gives a caret position relative to the view: 0 above the first line, the visible count below the
// last, and otherwise the boundary nearest to the point in its line.
int32_t InputField::CharIndexAtPoint(Vector2 localPoint)
{
    TextGenerator* generator = m_Label->GetRenderGenerator();
    if (generator == nullptr || generator->get_lineCount() <= 0)
        return 0;
    const int32_t line = LineAtPointUnclamped(localPoint, generator);
    const int32_t visible = generator->get_visibleCharacterCount();
    if (line < 0)
        return 0;
    if (line >= generator->get_lineCount())
        return visible;
    const float ppu = m_Label->UnitPixelRatio();
    CharList* characters = generator->get_characters();
    const int32_t lineEnd = LineEndIndex(generator, line);
    for (int32_t i = generator->get_lines()->get_Item(line).startCharIdx; i < lineEnd && i < visible; ++i)
    {
        const UICharInfo& info = characters->get_Item(i);
        const Vector2 cursor { info.cursorPos.x / ppu, info.cursorPos.y / ppu };
        // Nearer the character's start than its end.
        if (localPoint.x - cursor.x < cursor.x + info.charWidth / ppu - localPoint.x)
            return i;
    }
    // The point lies beyond the middle of the line's last character, or the line is empty.
    return lineEnd;
}

// Results outside the lines are left as they are, so the caller can tell a point below the text,
// which gives the line count, from one on the last line.
int32_t InputField::LineAtPointUnclamped(Vector2 localPoint, TextGenerator* generator)
{
    if (!IsMultiLine())
        return 0;
    const float y = localPoint.y * m_Label->UnitPixelRatio();
    const int32_t lineCount = generator->get_lineCount();
    LineList* lines = generator->get_lines();
    float lastBottom = 0.0f;
    for (int32_t k = 0; k < lineCount; ++k)
    {
        const float top = lines->get_Item(k).topY;
        const float bottom = top - static_cast<float>(lines->get_Item(k).height);
        if (y > top)
            return y > top - 0.5f * (top - lastBottom) ? k - 1 : k;
        if (y > bottom)
            return k;
        lastBottom = bottom;
    }
    return lineCount;
}

// Render mode 0 takes the screen point directly as a world position. In the other modes the point
// has no depth, so a ray from the canvas camera is met with the label's plane first. Without a
// canvas the point comes back unchanged; without a camera the result is zero.
Vector2 InputField::LegacyScreenToLocal(Vector2 screenPoint)
{
    Canvas* canvas = m_Label->GetCanvas();
    if (Object::op_Equality(canvas, nullptr))
        return screenPoint;
    Transform* label = m_Label->get_transform();
    Vector3 local;
    if (canvas->get_renderMode() != 0)
    {
        Camera* camera = canvas->get_worldCamera();
        if (Object::op_Equality(camera, nullptr))
            return Vector2 { 0.0f, 0.0f };
        const Ray ray = camera->ScreenPointToRay(Vector3 { screenPoint.x, screenPoint.y, 0.0f });
        Plane plane;
        plane.ctor(label->get_forward(), label->get_position());
        float distance = 0.0f;
        plane.Raycast(ray, &distance);
        local = label->InverseTransformPoint(ray.GetPoint(distance));
    }
    else
        local = label->InverseTransformPoint(Vector3 { screenPoint.x, screenPoint.y, 0.0f });
    return Vector2 { local.x, local.y };
}
}
