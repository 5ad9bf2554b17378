#pragma once

// Registers the internal calls of the managed VorelEngine.Display and VorelEngine.Screen over the
// platform layer's displays and the screen manager.
void RegisterDisplayBindings();
