#pragma once

#include <cstdint>

#include "Runtime/Core/UTF16String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// What a control shows: text, an image and a tooltip. The strings of a converted managed content
// view the managed strings' characters and are valid only for the internal call that converted it.
struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;  // texture instance id; 0 = none

    bool HasText() const { return !m_Text.IsEmpty(); }
    bool HasImage() const { return m_Image != 0; }
    bool HasTooltip() const { return !m_Tooltip.IsEmpty(); }
};

// The managed VorelEngine.GUIContent as it lies in memory: the object header, then its fields.
struct MonoGUIContent
{
    void* header[2];
    ScriptingStringPtr m_Text;
    ScriptingObjectPtr m_Image;
    ScriptingStringPtr m_Tooltip;
};

// A managed content converted for the length of one internal call, in one record of a ring of four
// reused in turn. A null content logs a warning and gives an empty content. The record forgets the
// managed strings when this goes out of scope, so no view outlives the call.
class TempGUIContent
{
public:
    explicit TempGUIContent(ScriptingObjectPtr content);
    ~TempGUIContent();
    TempGUIContent(const TempGUIContent&) = delete;
    TempGUIContent& operator=(const TempGUIContent&) = delete;

    GUIContent& Get() { return m_Content; }

private:
    GUIContent& m_Content;
};
