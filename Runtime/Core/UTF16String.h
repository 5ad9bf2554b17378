#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct ScriptingString;

// UTF-16 text, without a terminator, that either owns its buffer (under its label) or views the
// characters of a managed string, which must then outlive the view. Not copyable: Copy and
// Assign say which kind of copy is meant.
class UTF16String
{
public:
    explicit UTF16String(MemLabelId label = kMemUTF16String);
    // From NUL-terminated UTF-8; malformed UTF-8 gives an empty string.
    explicit UTF16String(const char* utf8, MemLabelId label = kMemUTF16String);
    ~UTF16String();

    UTF16String(const UTF16String&) = delete;
    UTF16String& operator=(const UTF16String&) = delete;

    // Becomes an owned copy of other's code units under label.
    void Copy(const UTF16String& other, MemLabelId label);
    // Becomes an owned copy under this string's own label.
    void Assign(const UTF16String& other);
    // Becomes an owned copy of length code units under this string's own label.
    void CopyFrom(const char16_t* text, int32_t length);
    // Views the managed string's characters without owning them; null or empty gives an empty view.
    void AssignManaged(ScriptingString* string);
    // Becomes empty, freeing an owned buffer.
    void Clear() { FreeOwnedBuffer(); }

    const char16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool IsOwned() const { return m_Owned; }
    bool IsEmpty() const { return m_Length == 0; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    void FreeOwnedBuffer();

    const char16_t* m_Text;  // null when empty
    int32_t m_Length;        // in code units
    bool m_Owned;            // m_Text was allocated under m_Label and is freed with this string
    MemLabelId m_Label;
};
