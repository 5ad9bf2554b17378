#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/UTF16String.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"

class Mesh;

namespace TextRendering
{
class Font;

// One laid-out text of the immediate-mode GUI with everything that shaped it. The mesh's vertex
// colours are baked, so the colour is part of the key.
struct TextMeshEntry
{
    TextMeshEntry();
    ~TextMeshEntry();
    TextMeshEntry(const TextMeshEntry&) = delete;
    TextMeshEntry& operator=(const TextMeshEntry&) = delete;

    Mesh* mesh = nullptr;              // hidden; owned by the entry
    InstanceID font = 0;
    Rectf bounds = Rectf(0, 0, 0, 0);  // layout rectangle; width and height are the text's size
    uint8_t pixelCorrect = 0;          // positions rounded to whole pixels
    float wrapWidth = 0.0f;            // 0 = no wrapping
    int32_t alignment = 0;             // 0 left, 1 centre, 2 right
    float lineSpacing = 1.0f;
    float tabSize = 16.0f;             // in space advances
    uint8_t anchor = 0;                // TextAnchor 0-8
    uint8_t richText = 0;
    int32_t fontSize = 0;              // 0 = the font's own
    float pixelScale = 1.0f;
    int32_t fontStyle = 0;
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    UTF16String text;                  // own copy
    dynamic_array<Vector2f> cursorPositions;
    int32_t lastUsedFrame = 0;
    int32_t lifetime = 5;              // frames the entry survives unused
};

// What a text is laid out with; the GUI asks with alignment 3 (from the anchor), pixel correct,
// tab size 16, line spacing 1 and lifetime 5.
struct TextMeshRequest
{
    const char16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;             // null = the built-in default font
    int32_t anchor = 0;               // 0-8; 9 matches any cached anchor
    int32_t alignment = 3;            // 3 = the anchor's column
    bool richText = false;
    bool pixelCorrect = true;
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    int32_t fontSize = 0;
    float wrapWidth = 0.0f;
    float tabSize = 16.0f;
    float lineSpacing = 1.0f;
    float pixelScale = 1.0f;
    int32_t fontStyle = 0;
    int32_t lifetime = 5;
};

// The cached entry for the request, built on a miss; null without any usable font. Valid until
// the next clean-up or cache clear. Main thread only.
TextMeshEntry* GetTextMeshEntry(const TextMeshRequest& request);
// Where the entry's text starts in the rectangle, by its anchor.
Vector2f GetTextMeshOrigin(const TextMeshEntry& entry, const Rectf& rect);
// The cursor before the character at index (clamped into the text), placed in the rectangle.
Vector2f GetTextMeshCursorPosition(const TextMeshEntry& entry, const Rectf& rect, int32_t index);
// The index of the character whose cursor lies nearest the point, 0 at the least.
int32_t GetTextMeshCharacterIndex(const TextMeshEntry& entry, const Rectf& rect, const Vector2f& point);

// Once per frame: destroys the entries unused for longer than their lifetime.
void CleanupTextMeshCache();
void ClearTextMeshGeneratorCache();
int32_t GetTextMeshCacheEntryCount();
}
