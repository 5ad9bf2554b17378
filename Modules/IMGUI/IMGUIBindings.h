#pragma once

// The internal calls of the immediate-mode GUI: control ids, the native controls, styles, windows
// and the event type.
void RegisterIMGUIBindings();
