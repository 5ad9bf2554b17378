#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Containers/CoreString.h"

// Preferences: small persistent integer and text values under text keys, kept in the platform's
// standard user defaults, which are fetched anew at every call. A missing entry, or one holding
// a value of another type, reads as the caller's default. Writes always succeed and stay in
// memory until PrefsSync.

// The store key of a preference key: every "@" becomes "_", nothing else changes.
std::string PrefsKey(const core::string& key);

bool PrefsSetInt(const core::string& key, int32_t value);
bool PrefsSetString(const core::string& key, const core::string& value);
// Only integer numbers count; a text of digits or a floating-point number gives the default.
int32_t PrefsGetInt(const core::string& key, int32_t defaultValue);
// A new string under the "String" label; only a stored text counts.
core::string PrefsGetString(const core::string& key, const core::string& defaultValue);
// True when any value is stored under the key.
bool PrefsHasKey(const core::string& key);
// Writes pending changes out.
void PrefsSync();
