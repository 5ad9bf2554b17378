#pragma once

// Registers the internal calls of the managed VorelEngine.Time clocks.
void RegisterTimeBindings();
