#pragma once
// A custom analytics event being filled before it is sent: owns the engine's event record, which
// keeps one value per parameter name.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
// The parameters scripts give an event: text keys to boxed values.
using EventParameters = System::Collections::Generic::Dictionary<OrvaneString*, OrvaneObject*>;

struct CustomEventData : OrvaneObject
{
    void* m_Ptr;  // the engine event; 0 after release

    void ctor(OrvaneString* name);
    // Frees the engine event once; later calls do nothing.
    void ReleaseNative();
    void Dispose();
    void Finalize() { ReleaseNative(); }

    // False, changing nothing, when the event already holds a parameter of the name.
    bool AddString(OrvaneString* key, OrvaneString* value);
    bool AddInt32(OrvaneString* key, int32_t value);
    bool AddUInt32(OrvaneString* key, uint32_t value);
    bool AddInt64(OrvaneString* key, int64_t value);
    bool AddUInt64(OrvaneString* key, uint64_t value);
    bool AddBool(OrvaneString* key, bool value);
    bool AddDouble(OrvaneString* key, double value);
    // Adds every pair in the dictionary's order, each value by its exact type. Raises
    // ArgumentException for a reference type it cannot send and OverflowException for a float
    // that has no decimal form; what was added before stays on the event.
    bool AddParameters(EventParameters* parameters);

    static void* Internal_Create(CustomEventData* self, OrvaneString* name);
    static void Internal_Destroy(void* pointer);
};
}
