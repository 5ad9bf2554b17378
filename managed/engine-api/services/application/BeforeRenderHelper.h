#pragma once
// The callbacks run once per frame before rendering, kept in ascending order.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct BeforeRenderHelper : OrvaneObject
{
    struct OrderBlock : OrvaneObject
    {
        int32_t order;
        System::Action* callback;  // may be null: skipped
    };

    // Entries of OrderBlock in ascending order; locked while they are added or run.
    static System::Collections::Generic::List<OrvaneObject*>* s_OrderBlocks;

    // After every entry of the same or a lower order.
    static void RegisterCallback(int32_t order, System::Action* callback);
    // Runs the entries in order under the list's lock; an exception unlocks and propagates.
    static void Invoke();
};
}
