#pragma once
// Sets the width and/or height of its rectangle to the minimum or preferred size the layout
// sources of its object report. It never sizes itself directly: every trigger marks the rectangle,
// and the sizes are set when the layout pass calls its arranging operations.
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
enum UiContentFit : int32_t
{
    FitNone = 0,
    FitMinimum = 1,
    FitPreferred = 2,
};

struct ContentSizeFitter : UiBehaviourBase
{
    UiContentFit m_WidthFit;        // stored
    UiContentFit m_HeightFit;       // stored
    RectTransform* m_OwnRect;       // looked up again while it equals null
    DrivenPropertiesTracker m_DrivenTracker;

    UiContentFit get_WidthFit() { return m_WidthFit; }
    void set_WidthFit(UiContentFit value);
    UiContentFit get_HeightFit() { return m_HeightFit; }
    void set_HeightFit(UiContentFit value);
    RectTransform* GetOwnRect();

    // IUiLayoutSelfDriver.
    void ArrangeHorizontal();
    void ArrangeVertical() { FitAxis(1); }
    void FitAxis(int32_t axis);
    // Marks the rectangle for a layout rebuild while live.
    void MarkFitStale();

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange() { MarkFitStale(); }
};
}
