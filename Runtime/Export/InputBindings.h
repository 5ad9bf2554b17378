#pragma once

// Registers the internal calls of the managed VorelEngine.Input over the input manager.
void RegisterInputBindings();
