/*
 * Implements the label and the button as functions that run once per GUI event. The button keeps
 * nothing of its own: its control id, the global hot control and the state's keyboard control link
 * a press in one event to the release in a later one.
 */
#include "Modules/IMGUI/GUIControls.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Runtime/Input/InputEvent.h"

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    InputEvent& event = state.GetEvent();
    if (event.type != kInputEventRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    // The visible rectangle is tested too, so a part hidden by a clip shows no tooltip. The text
    // is copied because the content may merely view a managed string that is valid for this call
    // alone.
    if (content.HasTooltip() && GUIRectContains(rect, event.mousePosition) && GUIRectContains(state.GetClipStack().GetVisibleRect(), event.mousePosition))
        state.m_MouseTooltip.Copy(content.m_Tooltip, kMemEditorGui);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    // The id is requested for every event type, before any early exit, so that the sequence of ids
    // stays the same from event to event.
    const int32_t id = GetControlID(state, kGUIButtonHint, kGUIFocusPassive, &rect);
    InputEvent& event = state.GetEvent();
    GUIGlobalState& global = *state.m_GlobalState;
    bool clicked = false;
    // The switch uses the type as this control should see it, which can be ignore where the raw
    // event is a real one.
    switch (GetTypeForControl(state, id))
    {
        case kInputEventMouseDown:
            if (!GUIRectContains(rect, event.mousePosition))
                break;
            if (id != 0)
                TakeGUICapture();
            else
                ReleaseGUICapture();
            // Being hot is what lets the later drag and release find their way back to this
            // button.
            global.hotControl = id;
            event.type = kInputEventUsed;
            break;
        case kInputEventMouseUp:
            if (global.hotControl != id)
                break;
            // The press is over wherever the mouse is, so capture and hot control are released
            // before the position decides whether it was a click.
            ReleaseGUICapture();
            global.hotControl = 0;
            event.type = kInputEventUsed;
            clicked = GUIRectContains(rect, event.mousePosition);
            break;
        case kInputEventMouseDrag:
            if (global.hotControl == id)
                event.type = kInputEventUsed;
            break;
        case kInputEventKeyDown:
            // Space clicks on key down at once, without making the button hot.
            if (event.character == ' ' && state.m_KeyboardControl == id)
            {
                event.type = kInputEventUsed;
                clicked = true;
            }
            break;
        case kInputEventRepaint:
            style.DrawControl(state, rect, content, id, false);
            break;
        default:
            break;
    }
    if (clicked)
        state.m_Changed = 1;
    return clicked;
}
