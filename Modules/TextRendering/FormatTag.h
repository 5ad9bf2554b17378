#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

// One rich-text tag of a string, in text order. A closing tag carries its type bit with
// kFormatClosing; a quad is followed by a zero-length closing record at the same start.
struct FormatTag
{
    int32_t start;                                   // index of the tag's '<'
    int32_t length;                                  // characters covered, '<' through the last consumed
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f, y = 0.0f;                        // quad uv origin
    float width = 1.0f, height = 1.0f;               // quad uv size and aspect
    int32_t flags;
};

enum FormatTagFlags : int32_t
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

// What styles the next character: the top of the format stack.
struct FormatState
{
    uint32_t style;       // 1 bold, 2 italic
    PackedColorRGBA color;
    int32_t size;
    int32_t material;
};

// Parses the markup of text into tags; markup whose tags do not nest leaves tags empty (the text
// is then laid out plain, tags visible).
void ParseRichText(const char16_t* text, int32_t length, dynamic_array<FormatTag>& tags);

// A closing tag pops the top entry; any other pushes a copy of the top changed by the tag. A
// quad's rectangle is not pushed. The stack is never popped below its first entry.
void ApplyFormatTag(const FormatTag& tag, dynamic_array<FormatState>& stack);
