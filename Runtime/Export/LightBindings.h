#pragma once

// Registers the internal calls of the managed VorelEngine.Light over the native light.
void RegisterLightBindings();
