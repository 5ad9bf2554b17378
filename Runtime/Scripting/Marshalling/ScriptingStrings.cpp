/*
 * Reads a managed string's length and characters straight from its memory at fixed offsets,
 * treating null as empty.
 */
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingApi.h"

const char16_t* GetScriptingStringChars(ScriptingStringPtr string)
{
    if (string == nullptr)
        return nullptr;
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(string) + kScriptingStringCharsOffset);
}

int32_t GetScriptingStringLength(ScriptingStringPtr string)
{
    if (string == nullptr)
        return 0;
    int32_t length;
    // Copied bytewise, so the read needs no int32 object or alignment at that address.
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(string) + kScriptingStringLengthOffset, sizeof(length));
    return length;
}

core::string ScriptingStringToEngineString(ScriptingStringPtr string)
{
    return ScriptingStringToUTF8(string);
}
