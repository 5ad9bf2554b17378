#pragma once
// A drawable that a rect mask clips: it finds its clipper again on request, and takes the clip
// rectangle (in the canvas's space) with its valid flag for culling and for clipping.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine
{
struct GameObject;
struct RectTransform;
}

namespace VorelEngine::UI
{
struct IUiClippable : OrvaneObject
{
    enum : int32_t { kSlotGetClippableObject, kSlotRefreshClipping, kSlotGetClippableRect, kSlotApplyCull, kSlotApplyClipRect };

    GameObject* get_ClippableObject() { return OrvaneCallInterface<GameObject*>(this, OrvaneClassOf<IUiClippable>(), kSlotGetClippableObject); }
    void RefreshClipping() { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiClippable>(), kSlotRefreshClipping); }
    RectTransform* get_ClippableRect()
    {
        return OrvaneCallInterface<RectTransform*>(this, OrvaneClassOf<IUiClippable>(), kSlotGetClippableRect);
    }
    void ApplyCull(Rect clipRect, bool valid) { OrvaneCallInterface<void>(this, OrvaneClassOf<IUiClippable>(), kSlotApplyCull, clipRect, valid); }
    void ApplyClipRect(Rect clipRect, bool valid)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<IUiClippable>(), kSlotApplyClipRect, clipRect, valid);
    }
};
}
