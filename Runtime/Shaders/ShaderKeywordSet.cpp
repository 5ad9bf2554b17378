/*
 * Converts a keyword set to and from text, and counts its members. Both directions go through the
 * process-wide keyword table, so FromString can add names to it, while ToString only reads.
 * Sorting by name makes the text independent of the order in which keywords got their indices.
 */
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Shaders/ShaderKeyword.h"

namespace
{
const size_t kStackPieceBuffer = 2000;

bool NameLess(const char* left, const char* right)
{
    return strcmp(left, right) < 0;
}
}

int32_t ShaderKeywordSet::Count() const
{
    int32_t count = 0;
    for (uint64_t word : words)
        count += __builtin_popcountll(word);
    return count;
}

void ShaderKeywordSet::FromString(const char* text)
{
    Reset();
    if (text == nullptr)
        return;
    const size_t length = strlen(text);
    char stackBuffer[kStackPieceBuffer];
    // No piece is longer than the whole text, so one buffer of length + 1 serves them all. Texts
    // of up to 1998 characters use the stack.
    char* buffer = length + 1 < kStackPieceBuffer
        ? stackBuffer
        : static_cast<char*>(AllocateWithLabel(length + 1, 1, kMemTempAlloc, 0, __FILE__, __LINE__));
    for (const char* piece = text; *piece != 0;)
    {
        const char* end = strchr(piece, ' ');
        if (end == nullptr)
            end = text + length;
        if (end != piece)
        {
            const size_t pieceLength = static_cast<size_t>(end - piece);
            memcpy(buffer, piece, pieceLength);
            buffer[pieceLength] = 0;
            // Create keeps its own copy of a new name, so the buffer can be reused. With a full
            // table it returns -1, which Enable ignores.
            Enable(ShaderKeyword::Create(buffer));
        }
        piece = *end != 0 ? end + 1 : end;
    }
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
}

void ShaderKeywordSet::ToString(core::string& text) const
{
    const char* names[256];
    int32_t count = 0;
    size_t length = 0;
    for (int32_t index = 0; index < 256; ++index)
    {
        if (!IsEnabled(index))
            continue;
        names[count] = ShaderKeyword::GetName(index);
        length += strlen(names[count]) + 1;
        ++count;
    }
    std::sort(names, names + count, NameLess);
    text.assign("", 0);
    if (count == 0)
        return;
    // Each name was counted with one blank, and the last needs none: "POINT SPOT" takes 6 + 5 - 1
    // = 10. The return above keeps the unsigned length from wrapping at 0.
    text.Reserve(length - 1);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ' ';
        text += names[i];
    }
}
