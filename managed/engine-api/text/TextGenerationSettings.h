#pragma once
// One text layout request: the font and every setting that shapes the glyph quads. Passed to the
// generator field by field, never whole (its first field is a reference).
#include <cstddef>
#include <cstdint>

#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct Font;

struct TextGenerationSettings
{
    Font* font;                  // may be null: nothing is laid out
    Color color;
    int32_t fontSize;            // 0 selects the font's own size
    float lineSpacing;
    bool richText;
    float scaleFactor;
    int32_t fontStyle;           // 0 is the plain style
    int32_t textAnchor;
    bool alignByGeometry;
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    bool updateBounds;
    int32_t verticalOverflow;    // 1 lets the text run past the bottom
    int32_t horizontalOverflow;  // 1 lets the text run past the right
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    // Each channel or component within Mathf.Approximately.
    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
    // Every field but generateOutOfBounds; floats within Mathf.Approximately.
    bool Equals(const TextGenerationSettings& other) const;
};
static_assert(sizeof(TextGenerationSettings) == 96);
static_assert(offsetof(TextGenerationSettings, scaleFactor) == 36 && offsetof(TextGenerationSettings, alignByGeometry) == 48);
static_assert(offsetof(TextGenerationSettings, verticalOverflow) == 64 && offsetof(TextGenerationSettings, generateOutOfBounds) == 88);
}
