#include "Runtime/UI/CanvasBindings.h"

#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
using UI::CanvasGroup;

// A null or destroyed `this` raises NullReferenceException.
CanvasGroup& Group(ScriptingObjectPtr self) { return *GetNativeSelfOrThrow<CanvasGroup>(self); }

float CanvasGroup_GetAlpha(ScriptingObjectPtr self) { return Group(self).GetAlpha(); }
void CanvasGroup_SetAlpha(ScriptingObjectPtr self, float value) { Group(self).SetAlpha(value); }
bool CanvasGroup_GetInteractable(ScriptingObjectPtr self) { return Group(self).GetInteractable(); }
bool CanvasGroup_GetBlocksRaycasts(ScriptingObjectPtr self) { return Group(self).GetBlocksRaycasts(); }
bool CanvasGroup_GetIgnoreParentGroups(ScriptingObjectPtr self) { return Group(self).GetIgnoreParentGroups(); }

#define CANVAS_BINDING(Class, Member, Function) { "VorelEngine." Class "::" Member, reinterpret_cast<const void*>(&Function) }

struct Binding
{
    const char* name;
    const void* function;
};

const Binding kBindings[] = {
    CANVAS_BINDING("CanvasGroup", "get_alpha", CanvasGroup_GetAlpha),
    CANVAS_BINDING("CanvasGroup", "set_alpha", CanvasGroup_SetAlpha),
    CANVAS_BINDING("CanvasGroup", "get_interactable", CanvasGroup_GetInteractable),
    CANVAS_BINDING("CanvasGroup", "get_blocksRaycasts", CanvasGroup_GetBlocksRaycasts),
    CANVAS_BINDING("CanvasGroup", "get_ignoreParentGroups", CanvasGroup_GetIgnoreParentGroups),
};
}

void RegisterCanvasBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
