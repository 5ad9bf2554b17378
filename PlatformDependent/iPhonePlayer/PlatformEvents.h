#pragma once

// UI work the engine queues for the shell's repaint. The keyboard-show request runs the action
// the keyboard installs (none: the request is only cleared).
void RequestKeyboardShow();
void SetKeyboardShowAction(void (*show)());
// Once per repaint, before the engine's frame.
void RunDeferredUIActions();

// Application events that the platform layer raises between frames and the engine delivers at a
// fixed point of the next frame, so scripts see them inside a regular update. Main thread only.
// The display list changed; managed code hears of it at the next frame.
void MarkDisplayListChanged();
void RequestPauseEvent();
void RequestResumeEvent();
bool IsPauseEventPending();
bool IsResumeEventPending();
// The player loop's step, in this order: a changed display list is handed to managed code, a
// pending pause sends "OnApplicationPause" true, then a pending resume sends it false; each event
// is cleared once delivered.
void DeliverPlatformEvents();
