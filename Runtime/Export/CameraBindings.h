#pragma once

// Registers the internal calls of the managed VorelEngine.Camera over the native camera and the
// render manager's cameras.
void RegisterCameraBindings();
