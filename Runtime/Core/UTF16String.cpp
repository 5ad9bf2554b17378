/*
 * Keeps a text pointer, a length and an ownership flag in step. Each operation that replaces the
 * text first goes through FreeOwnedBuffer, which leaves the string empty, and sets the fields only
 * once the new text is ready. A failed allocation or conversion therefore leaves an empty string,
 * not a half-set one.
 */
#include "Runtime/Core/UTF16String.h"

#include <cstring>

#include "Runtime/2D/UTF8ToUTF16.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"

namespace
{
const uint64_t kBufferAlignment = 16;
}

UTF16String::UTF16String(MemLabelId label)
    : m_Text(nullptr)
    , m_Length(0)
    , m_Owned(false)
    , m_Label(label)
{
}

UTF16String::UTF16String(const char* utf8, MemLabelId label)
    : UTF16String(label)
{
    // The delegated constructor has already made the string empty, so each early return below
    // leaves it valid.
    const size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteCount == 0)
        return;
    // No UTF-8 sequence gives more UTF-16 units than it has bytes.
    char16_t* buffer = static_cast<char16_t*>(AllocateWithLabel(byteCount * sizeof(char16_t), kBufferAlignment, m_Label, 0, "", __LINE__));
    if (buffer == nullptr)
        return;
    int32_t length = 0;
    if (!UTF8ToUTF16(utf8, byteCount, buffer, length) || length == 0)
    {
        FreeWithLabel(buffer, m_Label);
        return;
    }
    // The length is the units written, which can be below the allocated size: "\xC3\xA9" reserves
    // two units and fills one.
    m_Text = buffer;
    m_Length = length;
    m_Owned = true;
}

UTF16String::~UTF16String()
{
    FreeOwnedBuffer();
}

void UTF16String::FreeOwnedBuffer()
{
    // A view's characters belong to the managed string, so they are just forgotten.
    if (m_Owned)
        FreeWithLabel(const_cast<char16_t*>(m_Text), m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owned = false;
}

void UTF16String::Copy(const UTF16String& other, MemLabelId label)
{
    // Without this the text would be freed before it could be copied.
    if (&other == this)
        return;
    // Must come before the label changes, since the old buffer has to be freed under the label it
    // was allocated with.
    FreeOwnedBuffer();
    m_Label = label;
    CopyFrom(other.m_Text, other.m_Length);
}

// The text must not point into this string's own buffer, which is freed before the copy is made.
void UTF16String::CopyFrom(const char16_t* text, int32_t length)
{
    FreeOwnedBuffer();
    if (text == nullptr || length <= 0)
        return;
    // Widened before multiplying, so a large length cannot overflow 32 bits.
    const uint64_t byteCount = uint64_t(length) * sizeof(char16_t);
    char16_t* buffer = static_cast<char16_t*>(AllocateWithLabel(byteCount, kBufferAlignment, m_Label, 0, "", __LINE__));
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, text, byteCount);
    m_Text = buffer;
    m_Length = length;
    m_Owned = true;
}

void UTF16String::Assign(const UTF16String& other)
{
    Copy(other, m_Label);
}

void UTF16String::AssignManaged(ScriptingString* string)
{
    FreeOwnedBuffer();
    const int32_t length = GetScriptingStringLength(string);
    // Leaving before the characters are fetched keeps the text pointer null for an empty string.
    if (length <= 0)
        return;
    m_Text = GetScriptingStringChars(string);
    m_Length = length;
}
