#pragma once

// Engine runtime start and stop on the main thread. Start runs once per process: it records the
// main thread, chooses the memory manager's allocators and runs the static initialisers. Stop
// runs after the managers and scenes are gone.
void EngineRuntimeInitialize();
void StopEngineRuntime();
