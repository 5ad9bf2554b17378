/*
 * Reads and writes a canvas group's settings through engine calls found by name, and registers the
 * group as a canvas hit filter. A hit test ends in get_blocksRaycasts, so its answer is fetched
 * from the engine each time and nothing is cached here.
 */
#include "managed/engine-api/ui/CanvasGroup.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"

namespace
{
using VorelEngine::CanvasGroup;

float (*s_GetAlpha)(CanvasGroup*) = nullptr;
void (*s_SetAlpha)(CanvasGroup*, float) = nullptr;
bool (*s_GetInteractable)(CanvasGroup*) = nullptr;
bool (*s_GetBlocksRaycasts)(CanvasGroup*) = nullptr;
bool (*s_GetIgnoreParentGroups)(CanvasGroup*) = nullptr;
}

namespace VorelEngine
{
float CanvasGroup::get_alpha() { return OrvaneInternalCall(s_GetAlpha, "VorelEngine.CanvasGroup::get_alpha()")(this); }
// Passes the value on as given; no clamp is applied on this side.
void CanvasGroup::set_alpha(float value) { OrvaneInternalCall(s_SetAlpha, "VorelEngine.CanvasGroup::set_alpha(System.Single)")(this, value); }
bool CanvasGroup::get_interactable() { return OrvaneInternalCall(s_GetInteractable, "VorelEngine.CanvasGroup::get_interactable()")(this); }

bool CanvasGroup::get_blocksRaycasts()
{
    // IsRaycastLocationValid returns this result unchanged, so a change here alters both hit-test
    // entries registered below.
    return OrvaneInternalCall(s_GetBlocksRaycasts, "VorelEngine.CanvasGroup::get_blocksRaycasts()")(this);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return OrvaneInternalCall(s_GetIgnoreParentGroups, "VorelEngine.CanvasGroup::get_ignoreParentGroups()")(this);
}
}

ORVANE_CLASS(VorelEngine::CanvasGroup, "VorelEngine", "CanvasGroup", kUIModuleImage, VorelEngine::Component)
{
    using VorelEngine::CanvasGroup;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Goes together with the AcceptsHit entry below, which is bound under the interface's full
    // name, the form an explicit implementation takes.
    ORVANE_INTERFACE(VorelEngine::ICanvasHitFilter);
    ORVANE_METHOD("IsRaycastLocationValid", &CanvasGroup::IsRaycastLocationValid, kOrvaneInstance, kOrvaneNotVirtual);
    // The group answers the hit-filter interface with the same member.
    ORVANE_METHOD("VorelEngine.ICanvasHitFilter.AcceptsHit", &CanvasGroup::IsRaycastLocationValid, kOrvaneInstance, kOrvaneNotVirtual);
}
