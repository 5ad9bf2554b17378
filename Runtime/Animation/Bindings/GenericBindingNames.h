#pragma once

#include <cstdint>

// The 200 fixed names under which root motion, goals, muscles, fingers and translation degrees of
// freedom appear as float curves of the Animator class, keyed by the CRC-32 of the name.

enum { kGenericBindingNameCount = 200 };

// Builds the names and their hash table once at start-up; the table is read-only afterwards.
void BuildGenericBindingNames();
void DestroyGenericBindingNames();

// The index whose name has this CRC-32, or -1 (also before the table is built).
int32_t GetGenericBindingIndex(uint32_t hash);
