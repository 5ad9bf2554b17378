#pragma once
// A transform with the UI layout fields: anchors, pivot, size and rectangle, each access one
// internal call.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct RectTransform : Transform
{
    // Lets layout code set again the values it drives on a rect transform.
    struct ReapplyDrivenProperties : System::MulticastDelegate
    {
        void Invoke(RectTransform* driven);
    };
    static ReapplyDrivenProperties* reapplyDrivenProperties;  // subscribers, earliest first; may be null
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Called by the engine when a rect transform was loaded or deactivated.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    // Brought up to date by the engine first.
    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    // Brought up to date by the engine first.
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
    // Move the lower-left (min) or upper-right (max) corner relative to the anchors; the other
    // corner stays where it is.
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);

    // Axis 0 horizontal, 1 vertical: the size delta on that axis becomes the size less the parent
    // rectangle's share between the anchors (no parent rectangle counts as size 0).
    void SetSizeWithCurrentAnchors(int32_t axis, float size);
    // Edge 0 left, 1 right, 2 top, 3 bottom: anchors both that edge on its axis, the size delta
    // becomes size and the anchored position puts the rectangle inset from the edge.
    void SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size);

    // Clockwise from the lower-left corner into the first four elements; a null or shorter array
    // is logged and left alone.
    void GetLocalCorners(OrvaneArrayOf<Vector3>* corners);
    // The same corners through the local-to-world matrix.
    void GetWorldCorners(OrvaneArrayOf<Vector3>* corners);

    // Private in managed code. The parent's rectangle size when the parent is exactly a live rect
    // transform, else zero.
    Vector2 GetParentSize();
};
}
