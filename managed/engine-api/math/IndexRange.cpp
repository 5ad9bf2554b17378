/*
 * Registers IndexRange with the managed runtime as a value type with two public fields; get_end is
 * not registered as a method.
 */
#include "managed/engine-api/math/IndexRange.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::IndexRange, "VorelEngine", "IndexRange", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(start, kOrvaneFieldPublic);
    ORVANE_FIELD(length, kOrvaneFieldPublic);
}
