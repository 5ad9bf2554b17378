#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// The records live as long as the program; their wrappers hold only the pointer.
void* AnimationCurve_Internal_Create() { return NewObjectWithLabel<AnimationCurve>(kMemScriptManager); }
void* Gradient_Init() { return NewObjectWithLabel<Gradient>(kMemScriptManager); }
void* RectOffset_InternalCreate() { return NewObjectWithLabel<RectOffset>(kMemScriptManager); }
void* GUIStyle_Internal_Create() { return NewObjectWithLabel<GUIStyle>(kMemScriptManager); }
}

void RegisterManagedRecordBindings()
{
    RegisterInternalCall("VorelEngine.AnimationCurve::Internal_Create", reinterpret_cast<const void*>(&AnimationCurve_Internal_Create));
    RegisterInternalCall("VorelEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_Init));
    RegisterInternalCall("VorelEngine.RectOffset::InternalCreate", reinterpret_cast<const void*>(&RectOffset_InternalCreate));
    RegisterInternalCall("VorelEngine.GUIStyle::Internal_Create", reinterpret_cast<const void*>(&GUIStyle_Internal_Create));
}
