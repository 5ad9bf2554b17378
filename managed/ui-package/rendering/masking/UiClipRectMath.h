#pragma once
// Rectangle arithmetic of rect-mask clipping: the intersection of two rectangles and of the
// canvas rectangles of every rect mask that applies to an element. Works on values; allocates
// nothing.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine::UI
{
struct UiClipRectMath : OrvaneObject
{
    // A shared edge gives a rectangle of zero width or height; no overlap gives the zero rectangle.
    static Rect IntersectRects(Rect a, Rect b);

    // The intersection of every mask's get_RectInCanvas(); valid is false, with the zero
    // rectangle, for an empty list or an intersection without area.
    template<class Mask>
    static Rect CombinedClipRect(System::Collections::Generic::List<Mask*>* masks, bool* valid)
    {
        const int32_t count = masks->get_Count();
        if (count == 0)
            return Invalid(valid);
        Rect combined = masks->get_Item(0)->get_RectInCanvas();
        for (int32_t i = 0; i < count; ++i)
            combined = IntersectRects(combined, masks->get_Item(i)->get_RectInCanvas());
        return Finish(combined, valid);
    }

    static Rect Invalid(bool* valid)
    {
        *valid = false;
        return Rect::get_zero();
    }
    static Rect Finish(Rect combined, bool* valid);
};
}
