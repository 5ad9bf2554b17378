/*
 * Decides whether two layout requests are the same and describes the settings struct to the
 * managed runtime. TextGenerator::PopulateCached relies on Equals to reuse its last layout. Float
 * values, including colours and vectors, go through Mathf::Approximately, so rounding noise does
 * not count as a change, while integers and flags must match exactly.
 */
#include "managed/engine-api/text/TextGenerationSettings.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) && Mathf::Approximately(left.b, right.b)
        && Mathf::Approximately(left.a, right.a);
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// The chain stops at the first difference: font sizes 16 and 17 give false before the fonts are
// looked at. The font goes through the engine's own object comparison, not a bare pointer test. A
// new setting that affects the layout has to join this chain, or a request that changes only that
// setting would get the old result back.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize && Mathf::Approximately(scaleFactor, other.scaleFactor)
        && resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize
        && Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText
        && textAnchor == other.textAnchor && alignByGeometry == other.alignByGeometry && resizeTextForBestFit == other.resizeTextForBestFit
        && updateBounds == other.updateBounds && horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow
        && CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot)
        && Object::op_Equality(font, other.font);
}
}

using VorelEngine::TextGenerationSettings;

ORVANE_CLASS(TextGenerationSettings, "VorelEngine", "TextGenerationSettings", kTextRenderingModule, System::ValueType)
{
    // The fields are listed in the order in which the struct declares them; keep both in step when
    // adding one.
    ORVANE_FIELD(font, kOrvaneFieldPublic);
    ORVANE_FIELD(color, kOrvaneFieldPublic);
    ORVANE_FIELD(fontSize, kOrvaneFieldPublic);
    ORVANE_FIELD(lineSpacing, kOrvaneFieldPublic);
    ORVANE_FIELD(richText, kOrvaneFieldPublic);
    ORVANE_FIELD(scaleFactor, kOrvaneFieldPublic);
    ORVANE_FIELD(fontStyle, kOrvaneFieldPublic);
    ORVANE_FIELD(textAnchor, kOrvaneFieldPublic);
    ORVANE_FIELD(alignByGeometry, kOrvaneFieldPublic);
    ORVANE_FIELD(resizeTextForBestFit, kOrvaneFieldPublic);
    ORVANE_FIELD(resizeTextMinSize, kOrvaneFieldPublic);
    ORVANE_FIELD(resizeTextMaxSize, kOrvaneFieldPublic);
    ORVANE_FIELD(updateBounds, kOrvaneFieldPublic);
    ORVANE_FIELD(verticalOverflow, kOrvaneFieldPublic);
    ORVANE_FIELD(horizontalOverflow, kOrvaneFieldPublic);
    ORVANE_FIELD(generationExtents, kOrvaneFieldPublic);
    ORVANE_FIELD(pivot, kOrvaneFieldPublic);
    ORVANE_FIELD(generateOutOfBounds, kOrvaneFieldPublic);
    ORVANE_METHOD("CompareColors", &TextGenerationSettings::CompareColors, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareVector2", &TextGenerationSettings::CompareVector2, kOrvaneStatic, kOrvaneNotVirtual);
    // Registered without a virtual slot, since it takes another settings value and not a general
    // object.
    ORVANE_METHOD("Equals", &TextGenerationSettings::Equals, kOrvaneInstance, kOrvaneNotVirtual);
}
