#pragma once

// Registers the internal calls of the managed VorelEngine.Object: names, hide flags, look-up by
// instance id, cloning and destruction.
void RegisterObjectBindings();
