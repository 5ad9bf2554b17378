#pragma once

#include <cstdint>

#include "Modules/TextRendering/TextMeshCache.h"

namespace TextRendering
{
class Font;

// What the core and the immediate-mode GUI ask of the text module through its interface slot
// (GetITextRendering); the slot is null without the module.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached mesh of the text; null without a usable font.
    virtual TextMeshEntry* GetTextMeshEntry(const TextMeshRequest& request) = 0;
    virtual Vector2f GetCursorPosition(const TextMeshEntry& entry, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCharacterIndex(const TextMeshEntry& entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void ClearTextMeshGeneratorCache() = 0;
    // The first character whose advance takes the text past width; the count when all fit,
    // -1 at a character without advance.
    virtual int32_t GetCharacterIndexAtWidth(Font& font, const char16_t* text, int32_t count, int32_t size, int32_t style, float width) = 0;
};
}
