#pragma once

// Registers the internal calls of the managed log sink (VorelEngine.DebugLogHandler), of the
// console writer (VorelEngine.VorelLogWriter) and of the catcher of unhandled managed exceptions
// (VorelEngine.UnhandledExceptionHandler), and Debug's debug-build flag and line drawing.
void RegisterDebugBindings();

