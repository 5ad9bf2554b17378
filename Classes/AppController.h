#pragma once

struct UIApplicationDelegate;

// The application delegate: turns the life-cycle events into the engine's start-up stages,
// frames, focus changes, pauses, memory warnings and shutdown.
const UIApplicationDelegate& GetAppControllerDelegate();
// The engine's quit from inside a frame, after it has shut down: no more frames, exit status 0.
void QuitApplication();
