/*
 * Declares two static calls: one has the id written through a pointer, the other wraps it and
 * returns the value.
 */
#pragma once
// Interns texts as property-name ids.
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct PropertyNameUtils : OrvaneObject
{
    static void PropertyNameFromString_Injected(OrvaneString* name, PropertyName* result);
    static PropertyName PropertyNameFromString(OrvaneString* name);
};
}
