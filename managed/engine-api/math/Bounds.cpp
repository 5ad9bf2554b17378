/*
 * Supplies the boxed equality and text of Bounds and registers it as a managed value type.
 * Equality against an object goes through EqualsBoxed, while the text is composed from the centre
 * and the half size, not the full size.
 */
#include "managed/engine-api/math/Bounds.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngine
{
bool Bounds::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
OrvaneString* Bounds::ToString() const { return TextFormat::FormatValues("Center: {0}, Extents: {1}", m_Center, m_Extents); }
}

ORVANE_CLASS(VorelEngine::Bounds, "VorelEngine", "Bounds", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_FIELD(m_Center, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Extents, kOrvaneFieldPrivate);
}
