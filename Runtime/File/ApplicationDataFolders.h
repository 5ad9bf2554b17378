#pragma once

#include "Runtime/Containers/CoreString.h"

// Folders where the application keeps files of its own, created with their missing parents
// when needed. Empty when the platform has no such folder or it cannot be created; callers
// then skip their file work.

// Kept across launches and backed up: the platform's documents folder.
core::string GetPersistentDataFolder();
// May be cleared by the platform: the platform's caches folder.
core::string GetTemporaryCacheFolder();
