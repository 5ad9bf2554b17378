#pragma once
// The immediate-mode GUI's utilities; here the system clipboard's text.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct GUIUtility : OrvaneObject
{
    // The pasteboard's text; empty when it holds none.
    static OrvaneString* get_systemCopyBuffer();
    // Null counts as empty.
    static void set_systemCopyBuffer(OrvaneString* value);
};
}
