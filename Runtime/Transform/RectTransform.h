#pragma once

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
// A transform laid out as a rectangle relative to its parent's rectangle: two anchor points
// (fractions of the parent's rectangle), an anchored position (the pivot's offset from the
// anchors), a size delta (added to the distance between the anchors) and a pivot (fraction of
// the own rectangle at the local position). While awake, its local x and y equal the pivot
// position those values imply; foreign writes of the local position are folded back into the
// anchored position on the next operation or by ProcessPendingPositionChanges. A parent that is
// not a RectTransform counts as an empty rectangle at the origin. Main thread only.
class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Bits of UpdateRect.
    enum : uint32_t
    {
        kLocalPositionWritten = 1,
        kRectChanged = 2,
    };

    explicit RectTransform(MemLabelId label);

    // The rectangle in the transform's own space: (-width * pivot.x, -height * pivot.y, width, height).
    Rectf GetRect();
    Vector2f GetAnchoredPosition();
    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }

    // A value approximately equal to the stored one changes nothing and sends nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Stores only.
    void SetAnchoredPositionNoUpdate(const Vector2f& value) { m_AnchoredPosition = value; }

    // Recomputes the rect (or takes explicitRect), then the RectTransform children's, and tells
    // the game object "OnRectTransformDimensionsChange" after its children; stops where a rect
    // did not change.
    void UpdateRectTransform(bool sendMessage, const Rectf* explicitRect = nullptr);
    // Writes the pivot position into the local position and recomputes the rect; bits above.
    uint32_t UpdateRect();
    // Folds foreign local-position writes in the surrounding changed sub-tree into the anchored
    // positions. Does nothing inside a nested RectTransform operation.
    void UpdateIfTransformChanged(bool sendMessage);
    void SyncAnchoredPositionFromLocalPosition(bool apply);
    static void ProcessPendingPositionChanges();

    // Keeping the world pose across a re-parent: the rect's size and the world position before,
    // restored into the size delta and anchored position after.
    void SaveForReparent(Vector3f& worldPosition, Vector2f& rectSize);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Vector2f& rectSize, bool sendMessage);

    // Lets managed layout code reapply the properties it drives; only while scripting runs.
    void SendReapplyDrivenProperties();
    // The animation setter of the local z.
    void SetLocalPositionZAnimated(float z);

    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    void ResetDefaults() override { SetDefaultsFromSprite(); }
    void Deactivate(int32_t mode) override;
    void ResetRectDefaults() override;
    // Sizes the rect after the game object's sprite renderer's sprite, if there is one.
    void SetDefaultsFromSprite();

    // Per component: same sign and at most 10 units in the last place apart, or equal values.
    static bool ApproximatelyEqual(const Vector2f& a, const Vector2f& b);

    static void InitializeClass();
    static void CleanupClass();
    // -1 before class initialisation.
    static int32_t GetChangeSystem();
    static int32_t GetParentHierarchyChangeSystem();

private:
    // The parent's rect, brought up to date; empty without a RectTransform parent.
    Rectf GetParentRect();
    void GetAnchorPoints(Vector2f& anchorMin, Vector2f& anchorMax);
    Vector2f GetPivotPosition(const Vector2f& anchorMin, const Vector2f& anchorMax) const;
    void WritePivotPosition(const Vector3f& localPosition, const Vector2f& pivotPosition);
    void SetValue(Vector2f& field, const Vector2f& value);
    static void OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count);

    Rectf m_Rect;                // derived; valid while the dirty flag is clear
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_SyncFlag = 0;      // set only during the rect update of an awake
    uint8_t m_DirtyFlag = 1;     // the rect must be recomputed before it is read
};
}

void RegisterRectTransformType();
