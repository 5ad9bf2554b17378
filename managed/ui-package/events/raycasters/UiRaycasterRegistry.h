#pragma once
// Every enabled raycaster, in the order they were enabled; the event systems raycast through
// them all. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"

namespace VorelEngine::UI
{
struct UiRaycasterBase;

struct UiRaycasterRegistry : OrvaneObject
{
    using RaycasterList = System::Collections::Generic::List<OrvaneObject*>;  // of UiRaycasterBase

    static RaycasterList* s_Enabled;  // each raycaster at most once

    static void cctor();
    // Appends the raycaster unless it is already listed.
    static void Register(UiRaycasterBase* raycaster);
    // Nothing when it is not listed.
    static void Unregister(UiRaycasterBase* raycaster);
    // The list itself, not a copy: callers only read it.
    static RaycasterList* GetAll();

private:
    static int32_t PositionOf(UiRaycasterBase* raycaster);
};
}
