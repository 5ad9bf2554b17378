/*
 * Works on rectangles stored as a minimum corner plus a size. The header's CombinedClipRect folds
 * the mask rectangles through IntersectRects and passes the result to Finish, which decides
 * whether it has area.
 */
#include "managed/ui-package/rendering/masking/UiClipRectMath.h"

#include <algorithm>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
Rect UiClipRectMath::IntersectRects(Rect a, Rect b)
{
    const float xMin = std::max(a.m_XMin, b.m_XMin);
    const float xMax = std::min(a.m_XMin + a.m_Width, b.m_XMin + b.m_Width);
    const float yMin = std::max(a.m_YMin, b.m_YMin);
    const float yMax = std::min(a.m_YMin + a.m_Height, b.m_YMin + b.m_Height);
    // Touching counts as overlap: x ranges 0..10 and 10..15 give xMin = xMax = 10 and width 0.
    if (xMax >= xMin && yMax >= yMin)
        return { xMin, yMin, xMax - xMin, yMax - yMin };
    // Intersecting this with further rectangles cannot regain area, so a miss midway through the
    // fold still reaches Finish as empty.
    return Rect::get_zero();
}

// The result goes from its minimum to its maximum corner, taken as points of the canvas plane.
Rect UiClipRectMath::Finish(Rect combined, bool* valid)
{
    if (combined.m_Width <= 0.0f || combined.m_Height <= 0.0f)
        return Invalid(valid);
    *valid = true;
    const Vector3 minimum { combined.m_XMin, combined.m_YMin, 0.0f };
    const Vector3 maximum { combined.m_XMin + combined.m_Width, combined.m_YMin + combined.m_Height, 0.0f };
    return { minimum.x, minimum.y, maximum.x - minimum.x, maximum.y - minimum.y };
}
}

using VorelEngine::UI::UiClipRectMath;

ORVANE_CLASS(UiClipRectMath, "VorelEngine.UI", "UiClipRectMath", kUiModule, System::Object)
{
    // Abstract together with sealed is how .NET metadata marks a static class.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("IntersectRects", &UiClipRectMath::IntersectRects, kOrvaneStatic, kOrvaneNotVirtual);
}
