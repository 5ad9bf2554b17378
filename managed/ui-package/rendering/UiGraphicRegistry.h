#pragma once
// The enabled graphics under each canvas, for the graphic raycaster. Graphics register themselves
// as they are enabled, disabled and moved between canvases. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "managed/engine-api/events/ListedSet.h"

namespace VorelEngine
{
struct Canvas;
}

namespace VorelEngine::UI
{
struct UiGraphic;

struct UiGraphicRegistry : OrvaneObject
{
    using GraphicSet = Events::ListedSet<OrvaneObject*>;  // of UiGraphic, each at most once

    // Canvas to its graphics; an entry lives from its first graphic to its last.
    System::Collections::Generic::Dictionary<OrvaneObject*, OrvaneObject*>* m_ByCanvas;

    static UiGraphicRegistry* s_Shared;  // null until first use
    static GraphicSet* s_NoGraphics;     // the answer for canvases without graphics; never written

    void ctor();
    static void cctor();
    static UiGraphicRegistry* Shared();

    // A null or destroyed canvas is ignored; a graphic already registered stays once.
    static void AddGraphic(Canvas* canvas, UiGraphic* graphic);
    // Nothing for a null or destroyed canvas, or a graphic that is not registered under it.
    static void RemoveGraphic(Canvas* canvas, UiGraphic* graphic);
    // The canvas's own set, in registration order as removals leave it; read only.
    static GraphicSet* GraphicsOf(Canvas* canvas);

private:
    GraphicSet* SetOf(Canvas* canvas);
};
}
