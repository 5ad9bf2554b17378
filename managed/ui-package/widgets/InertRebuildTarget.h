#pragma once
// The rebuild-target side of the widgets that take the interface but no part in any rebuild stage
// (toggles, scrollbars, sliders): every stage and completion call does nothing, and the transform
// they report is their own.
#include "managed/engine-api/EngineObjects.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"

namespace VorelEngine::UI::InertRebuildTarget
{
inline void RunStage(OrvaneObject*, UiRebuildStage) {}
inline Transform* RebuildTransform(Component* self) { return self->get_transform(); }
inline void Rebuilt(OrvaneObject*) {}

// Inside the ORVANE_CLASS body of such a widget.
inline void Describe(OrvaneClassBuilder& builder)
{
    ORVANE_INTERFACE(IUiRebuildTarget);
    ORVANE_METHOD("RunStage", &RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &Rebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &Rebuilt, kOrvaneInstance, kOrvaneNotVirtual);
}
}
