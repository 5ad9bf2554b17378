#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// What the core asks of the immediate-mode GUI module through its interface slot (GetIIMGUI).
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // VorelEngine.GUIStyle of "VorelEngine.IMGUIModule.dll"; null when the assembly lacks it.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
};
