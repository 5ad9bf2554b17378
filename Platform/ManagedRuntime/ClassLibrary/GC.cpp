/*
 * Backs the managed System.GC class with static functions that hand the work to the runtime's
 * collector, and registers them under their managed names.
 */
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"

namespace System
{
void GC::Collect() { OrvaneCollect(); }
void GC::WaitForPendingFinalizers() { OrvaneWaitForPendingFinalizers(); }

void GC::SuppressFinalize(OrvaneObject* object)
{
    // Checked before the collector gets the pointer, so a null argument is reported under the
    // parameter name "obj".
    if (object == nullptr)
        OrvaneRaiseArgumentNull("obj");
    OrvaneSuppressFinalize(object);
}

// Keeps the object in a register or on the stack up to this call.
void GC::KeepAlive(OrvaneObject* object) { asm volatile("" : : "g"(object) : "memory"); }
}

ORVANE_CLASS(System::GC, "System", "GC", "mscorlib.dll", System::Object)
{
    // Abstract and sealed together are how metadata marks a static class: it can be neither
    // instantiated nor derived from.
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Collect", &System::GC::Collect, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("WaitForPendingFinalizers", &System::GC::WaitForPendingFinalizers, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SuppressFinalize", &System::GC::SuppressFinalize, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("KeepAlive", &System::GC::KeepAlive, kOrvaneStatic, kOrvaneNotVirtual);
}
