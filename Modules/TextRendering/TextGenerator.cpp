/*
 * Lays out text for one request and keeps the resulting vertices, cursor positions and lines in
 * the generator's own lists. Populate turns the request into layout settings, then runs a fresh
 * TextMeshGenerator per trial size, Prepare before Generate, until best fit has settled on a size.
 * Only that last layout is shifted by anchor and pivot, flipped to y up and published, so the
 * lists are meaningful once Populate has returned true.
 */
#include "Modules/TextRendering/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Graphics/Images/PixelAccess.h"

namespace
{
const float kNoLimit = 3.4028235e38f;
const int32_t kLargestSize = 500;

// Rounds down, then caps: 15 at scale 1.5 gives 22, and 400 at scale 2 gives 500.
int32_t ScaledSize(int32_t size, float scale)
{
    return std::min(static_cast<int32_t>(std::floor(size * scale)), kLargestSize);
}
}

TextGenerator::TextGenerator() : m_Vertices(kMemDynamicArray), m_Characters(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
}

bool TextGenerator::Populate(const char16_t* text, int32_t length, const TextGenerationRequest& request, uint32_t& errorWord)
{
    errorWord = 0;
    // Cleared first, so after an early return the character and line counts read 0 even though the
    // lists still hold the previous layout.
    m_Valid = false;
    if (request.font == nullptr)
    {
        errorWord = TextRendering::kFontErrorNoFont;
        return false;
    }
    TextRendering::Font& font = *request.font;
    const int32_t anchor = request.textAnchor;
    // Anchor 5 gives column 2 and row 1. An anchor outside 0 to 8 falls back to column 0 and row
    // -1, which matches no vertical case below.
    const int32_t column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int32_t row = anchor >= 0 && anchor <= 8 ? anchor / 3 : -1;

    const float width = request.extents.x * request.scaleFactor + 0.0001f;
    const float height = request.extents.y * request.scaleFactor + 0.0001f;
    TextMeshGenerationSettings settings;
    settings.extents = Vector2f(request.horizontalOverflow == 1 ? kNoLimit : width, request.verticalOverflow == 1 ? kNoLimit : height);
    settings.color = ToColorRGBA32(request.color);
    settings.fontStyle = request.fontStyle;
    settings.richText = request.richText;
    settings.scaleFactor = request.scaleFactor;
    settings.lineSpacing = request.lineSpacing;
    settings.pixelGrid = 1.0f;
    settings.alignment = column;
    settings.tabSize = 4;
    settings.pixelRounding = true;
    settings.generateOutOfBounds = request.generateOutOfBounds;
    settings.alignByGeometry = request.alignByGeometry;

    int32_t size = request.fontSize;
    if (size == 0)
        size = font.GetDynamic() ? font.GetFontSize() : 0;
    const bool bestFit = request.resizeTextForBestFit && !(request.horizontalOverflow == 1 && request.verticalOverflow == 1);
    int32_t minimum = ScaledSize(request.resizeTextMinSize, request.scaleFactor);
    int32_t maximum = ScaledSize(std::max(request.resizeTextMinSize, request.resizeTextMaxSize), request.scaleFactor);
    size = ScaledSize(size, request.scaleFactor);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    if (bestFit)
        size = std::clamp(size, minimum, std::max(minimum, maximum));
    settings.size = size;

    int32_t trial = size;
    for (;;)
    {
        m_Vertices.resize_initialized(4 * static_cast<size_t>(std::max(0, length) + 1), UIVertex());
        // The base size stays fixed while the ratio carries the trial; a size of 0 would divide by
        // zero.
        settings.sizeRatio = size != 0 ? static_cast<float>(trial) / size : 1.0f;
        TextMeshGenerator generator(text, length, font, settings, m_Vertices);
        generator.Prepare();
        const bool fits = generator.Generate();
        if (bestFit && minimum < maximum)
        {
            if (fits)
                minimum = trial;
            else
                maximum = trial - 1;
            // Rounding up makes the search advance when the bounds are adjacent. With bounds 10
            // and 40, a fit at 14 leads to 27; a miss there lowers the maximum to 26 and tries 20.
            // If even the minimum misses, the maximum ends one below it and the trial returns to
            // the minimum, which is then laid out regardless.
            trial = (minimum + maximum + 1) / 2;
            continue;
        }
        errorWord |= generator.GetErrorWord();
        m_FontSizeUsed = trial;
        const Rectf bounds = generator.GetBounds();
        m_RectWidth = request.updateBounds && request.horizontalOverflow == 1 ? bounds.width : width;
        m_RectHeight = request.updateBounds && request.verticalOverflow == 1 ? bounds.height : height;
        float offsetX = column == 1 ? m_RectWidth / 2.0f : column == 2 ? m_RectWidth : 0.0f;
        if (anchor < 0 || anchor > 8)
            offsetX = 0.0f;
        offsetX -= request.pivot.x * m_RectWidth;
        float offsetY = 0.0f;
        if (row == 0)
            offsetY = -bounds.y;
        else if (row == 1)
            offsetY = (m_RectHeight - bounds.height) / 2.0f - bounds.y;
        else if (row == 2)
            offsetY = m_RectHeight - (bounds.y + bounds.height);
        // Layout y runs down while pivot.y counts from the bottom, hence the complement. A 30 high
        // text centred in 100 starts at 35; pivot 0.5 takes off 50, leaving -15, so its top lands
        // at +15 after the flip.
        offsetY -= (1.0f - request.pivot.y) * m_RectHeight;
        offsetX = std::floor(offsetX + 0.5f);
        offsetY = std::floor(offsetY + 0.5f);

        m_VertexCount = generator.GetVertexCount();
        // Drops the unused tail before the loop moves the vertices.
        m_Vertices.resize_uninitialized(static_cast<size_t>(m_VertexCount));
        for (UIVertex& vertex : m_Vertices)
            vertex.position = Vector3f(vertex.position.x + offsetX, -(vertex.position.y + offsetY), vertex.position.z);
        const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
        const dynamic_array<float>& widths = generator.GetCharacterWidths();
        m_Characters.resize_uninitialized(cursors.size());
        for (size_t i = 0; i < cursors.size(); ++i)
            m_Characters[i] = UICharInfo { Vector2f(cursors[i].x + offsetX, -(cursors[i].y + offsetY)), widths[i] };
        m_Lines = generator.GetLines();
        for (UILineInfo& line : m_Lines)
            line.topY = -(line.topY + offsetY);
        m_Valid = true;
        return true;
    }
}
