#pragma once

// Plain entry points of the engine that the app shell calls.

// Engine runtime start, before the application delegate exists: the build line, the command
// line, then the engine runtime itself.
void StartEngineRuntime(int argc, const char* argv[]);
