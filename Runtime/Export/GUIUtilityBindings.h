#pragma once

// The immediate-mode GUI's clipboard: "VorelEngine.GUIUtility::get_systemCopyBuffer" and
// "VorelEngine.GUIUtility::set_systemCopyBuffer" over the system pasteboard.
void RegisterGUIUtilityBindings();
