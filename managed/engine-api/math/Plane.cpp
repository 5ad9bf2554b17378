/*
 * Meets a ray with a plane and formats the plane as text; the closing block registers the type and
 * its two private fields with the managed runtime.
 */
#include "managed/engine-api/math/Plane.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngine
{
bool Plane::Raycast(Ray ray, float* enter) const
{
    const float along = Vector3::Dot(ray.m_Direction, m_UnitNormal);
    // With normal (0, 1, 0), distance term 0, origin (0, 10, 0) and direction (0, -1, 0), along is
    // -1 and toPlane -10, so enter becomes 10.
    const float toPlane = -Vector3::Dot(ray.m_Origin, m_UnitNormal) - m_DistanceTerm;
    // Must precede the division by along. A ray lying within the plane ends here too, as a miss.
    if (Mathf::Approximately(along, 0.0f))
    {
        *enter = 0.0f;
        return false;
    }
    *enter = toPlane / along;
    // Strict, so an origin on the plane gives false with enter 0.
    return *enter > 0.0f;
}

OrvaneString* Plane::ToString() const
{
    return TextFormat::FormatValues("(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})", m_UnitNormal.x, m_UnitNormal.y, m_UnitNormal.z, m_DistanceTerm);
}
}

ORVANE_CLASS(VorelEngine::Plane, "VorelEngine", "Plane", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    ORVANE_FIELD(m_UnitNormal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DistanceTerm, kOrvaneFieldPrivate);
}
