#include "managed/engine-api/math/Bounds.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"

namespace VorelEngine
{
bool Bounds::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
OrvaneString* Bounds::ToString() const { return FormatBoxed("Center: {0}, Extents: {1}", m_Center, m_Extents); }
}

ORVANE_CLASS(VorelEngine::Bounds, "VorelEngine", "Bounds", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Center, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Extents, kOrvaneFieldPrivate);
}
