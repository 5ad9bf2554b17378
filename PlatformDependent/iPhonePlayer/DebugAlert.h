#pragma once

// A blocking "Debug" alert with one "Ok" button: until the button is pressed, pump (when given)
// runs between turns of the run loop of up to 0.1 seconds each. Main thread.
typedef void (*DebugAlertPump)();
void ShowDebugAlert(const char* message, DebugAlertPump pump);
