#pragma once
// The active clippers (rect masks), run once per frame between the layout and the graphic stages
// of the rebuild pass, so that clipping sees final rectangles and the graphic rebuilds after it
// see final clip state. Main thread only.
#include "managed/engine-api/events/ListedSet.h"
#include "managed/ui-package/rendering/masking/IUiClipper.h"

namespace VorelEngine::UI
{
struct UiClipperRegistry : OrvaneObject
{
    Events::ListedSet<OrvaneObject*>* m_ActiveClippers;    // IUiClipper, each at most once

    static UiClipperRegistry* s_Shared;    // null until first use

    void ctor();
    static UiClipperRegistry* Shared();
    // Null is ignored, as is a clipper already present.
    static void AddClipper(IUiClipper* clipper);
    // ArgumentNullException for null.
    static void RemoveClipper(IUiClipper* clipper);
    // Every clipper's ApplyClipping, reading the count at every step; failures pass to the caller.
    static void RunCullPass();
};
}
