/*
 * Turns rectangles with negative sizes into equivalent ones with positive sizes, formats them as
 * text and registers the type. The header's Overlaps uses SortMinMax on both rectangles when
 * inverse ones are allowed.
 */
#include "managed/engine-api/math/Rect.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
// One axis given by start and size, turned to a positive size.
void SortAxis(float& start, float& size)
{
    const float end = start + size;
    if (start > end)
    {
        // Start 10 with size -4 has its end at 6 and becomes start 6 with size 4. The size must be
        // taken before start is overwritten.
        size = start - end;
        start = end;
    }
}
}

namespace VorelEngine
{
Rect Rect::SortMinMax(Rect rect)
{
    // Works on the by-value parameter, so the caller's rectangle keeps its signs.
    SortAxis(rect.m_XMin, rect.m_Width);
    SortAxis(rect.m_YMin, rect.m_Height);
    return rect;
}

bool Rect::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }

OrvaneString* Rect::ToString() const
{
    // Prints the stored size, so a negative width shows as negative.
    return TextFormat::FormatValues("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width, m_Height);
}
}

ORVANE_CLASS(VorelEngine::Rect, "VorelEngine", "Rect", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_FIELD(m_XMin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_YMin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Width, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Height, kOrvaneFieldPrivate);
}
