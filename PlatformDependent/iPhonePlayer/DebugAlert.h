#pragma once

// A blocking "Debug" alert with one "Ok" button. While it waits, pump (when given) runs between
// turns of the run loop. The headless host has no one to press the button: it prints the
// message and completes at once.
typedef void (*DebugAlertPump)();
void ShowDebugAlert(const char* message, DebugAlertPump pump);
