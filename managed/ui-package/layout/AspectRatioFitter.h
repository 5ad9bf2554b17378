#pragma once
// Keeps its rectangle at a width-to-height ratio: one side derived from the other, or the largest
// rectangle of the ratio inside the parent, or the smallest covering it. It sets the rectangle
// itself, at once on a change and one frame after being enabled.
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
enum UiAspectFitMode : int32_t
{
    AspectOff = 0,
    HeightFollowsWidth = 1,
    WidthFollowsHeight = 2,
    InsideParent = 3,
    CoverParent = 4,
};

struct AspectRatioFitter : UiBehaviourBase
{
    static constexpr int32_t kDrivenSizeX = 4096;
    static constexpr int32_t kDrivenSizeY = 8192;
    static constexpr int32_t kDrivenAll = 16134;

    UiAspectFitMode m_FitMode;      // stored
    float m_Ratio;                  // stored; width divided by height
    RectTransform* m_OwnRect;       // looked up again while it equals null
    bool m_PendingRefresh;          // refresh at the next update
    DrivenPropertiesTracker m_DrivenTracker;

    void ctor();

    UiAspectFitMode get_FitMode() { return m_FitMode; }
    void set_FitMode(UiAspectFitMode value);
    float get_Ratio() { return m_Ratio; }
    void set_Ratio(float value);
    RectTransform* GetOwnRect();

    // IUiLayoutSelfDriver: the fitter sizes itself outside the layout pass.
    void ArrangeHorizontal() {}
    void ArrangeVertical() {}

    void MarkFitStale() { RefreshRect(); }
    void RefreshRect();
    // The parent's rectangle size; (0, 0) without a rectangle-transform parent.
    Vector2 ParentRectSize();
    // The size delta that gives the rectangle that size on the axis with its current anchors.
    float SizeDeltaForSize(float size, int32_t axis);

    void OnEnable();
    void OnDisable();
    void Update();
    void OnRectTransformDimensionsChange() { RefreshRect(); }
};
}
