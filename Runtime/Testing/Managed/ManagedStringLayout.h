#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"

// A managed string laid out in test memory as the managed runtime lays it out (object header,
// length at byte 16, code units from byte 20), for tests of native code that reads strings.
class ManagedStringLayout
{
public:
    explicit ManagedStringLayout(const std::u16string& text)
        : m_Bytes(kScriptingStringCharsOffset + (text.size() + 1) * sizeof(char16_t), 0)
    {
        const int32_t length = static_cast<int32_t>(text.size());
        std::memcpy(m_Bytes.data() + kScriptingStringLengthOffset, &length, sizeof(length));
        std::memcpy(m_Bytes.data() + kScriptingStringCharsOffset, text.data(), text.size() * sizeof(char16_t));
    }

    ScriptingStringPtr Get() { return reinterpret_cast<ScriptingStringPtr>(m_Bytes.data()); }

private:
    std::vector<uint8_t> m_Bytes;
};
