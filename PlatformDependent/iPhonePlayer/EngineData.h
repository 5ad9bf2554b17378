#pragma once

// The engine's data sources that the app shell sets up around the engine's life.

// Creates the asset-catalog handler for "res:" and mounts it, before engine initialisation.
void PrepareEngineData();
// Unmounts the asset-catalog handler, destroys it and frees it.
void ShutdownEngine();
