#pragma once

// The engine's data sources that the platform layer sets up around the engine's life.

// Creates the asset-catalog handler for "res:" and mounts it, before engine initialisation.
void MountAssetCatalog();
// Unmounts the asset-catalog handler, destroys it and frees it.
void UnmountAssetCatalog();
