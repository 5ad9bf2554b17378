#pragma once

// Engine runtime start and stop on the main thread. The start runs once per process, after the
// boot configuration was read: it records the main thread, prepares the memory manager for it,
// creates the file system and runs the static initialisers. The clean-up undoes it, once, at the
// very end of the shutdown.
void InitializeEngineRuntime();
void CleanupEngineRuntime();
bool IsEngineRuntimeInitialized();
