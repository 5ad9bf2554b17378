#pragma once
// The script on each item of an open dropdown list: its label, icon, rectangle and toggle. The
// pointer entering it selects it; a cancel on it closes the dropdown above.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct RectTransform;
}

namespace VorelEngine::UI
{
struct Text;
struct Toggle;
struct UiEventData;
struct UiImage;
struct UiPointerEventData;

struct UiDropdownItem : MonoBehaviour
{
    Text* m_Label;              // stored; may be null
    UiImage* m_Icon;            // stored; may be null
    RectTransform* m_OwnRect;   // stored
    Toggle* m_ItemToggle;       // stored; may be null

    Text* GetLabel() { return m_Label; }
    void SetLabel(Text* value) { m_Label = value; }
    UiImage* GetIcon() { return m_Icon; }
    void SetIcon(UiImage* value) { m_Icon = value; }
    RectTransform* GetOwnRect() { return m_OwnRect; }
    void SetOwnRect(RectTransform* value) { m_OwnRect = value; }
    Toggle* GetItemToggle() { return m_ItemToggle; }
    void SetItemToggle(Toggle* value) { m_ItemToggle = value; }

    void HandlePointerEnter(UiPointerEventData* eventData);
    void HandleCancel(UiEventData* eventData);
};
}
