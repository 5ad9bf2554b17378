#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// Native access to managed strings. A managed string is an object of the managed runtime: its
// length in UTF-16 code units (int32) lies at byte 16 and its code units follow from byte 20,
// without a terminator.
struct ScriptingString;
typedef ScriptingString* ScriptingStringPtr;

enum
{
    kScriptingStringLengthOffset = 16,
    kScriptingStringCharsOffset = 20,
};

// The string's code units; they live as long as the string does. Null for a null string.
const char16_t* GetScriptingStringChars(ScriptingStringPtr string);
// Length in code units; 0 for a null string.
int32_t GetScriptingStringLength(ScriptingStringPtr string);

// The string's text as UTF-8 under the "String" label; empty for a null string. A surrogate pair
// becomes one 4-byte sequence and an unpaired surrogate its own 3-byte sequence, so no text is lost.
core::string ScriptingStringToEngineString(ScriptingStringPtr string);
