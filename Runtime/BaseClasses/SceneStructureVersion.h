#pragma once

#include <cstdint>

// Counts the changes that move components about the scene: component lists, activation and the
// shape of transform trees. Caches built from walks over the scene compare it to know when to
// walk again. Main thread.
uint64_t GetSceneStructureVersion();
void MarkSceneStructureChanged();
