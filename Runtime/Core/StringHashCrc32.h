#pragma once

#include <cstdint>

struct ScriptingString;

// CRC-32 of a managed string's text as UTF-8, the identifier of names built from script strings;
// 0 for a null string. ASCII text is hashed straight from its code units, without conversion.
uint32_t StringHashCrc32(ScriptingString* string);
