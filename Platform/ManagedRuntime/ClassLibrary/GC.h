/*
 * Declares a type made of static functions only, with no fields, so no instance state is involved.
 */
#pragma once
// System.GC: collection and finalization control.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct GC : OrvaneObject
{
    static void Collect();
    static void WaitForPendingFinalizers();
    static void SuppressFinalize(OrvaneObject* object);
    static void KeepAlive(OrvaneObject* object);
};
}
