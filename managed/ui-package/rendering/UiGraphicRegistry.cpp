/*
 * Maps each canvas to the set of graphics registered under it, so that a caller can ask for one
 * canvas's graphics without walking the hierarchy. The static calls go through one shared
 * instance, made on first use, and look the canvas up in its dictionary. The first graphic added
 * creates the canvas's entry and removing the last one drops it. A lookup that finds no entry
 * answers with one shared empty set instead of null.
 */
#include "managed/ui-package/rendering/UiGraphicRegistry.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
UiGraphicRegistry* UiGraphicRegistry::s_Shared = nullptr;
UiGraphicRegistry::GraphicSet* UiGraphicRegistry::s_NoGraphics = nullptr;

void UiGraphicRegistry::ctor() { m_ByCanvas = System::Collections::Generic::Dictionary<OrvaneObject*, OrvaneObject*>::New(); }

void UiGraphicRegistry::cctor()
{
    GraphicSet* empty = OrvaneNew<GraphicSet>();
    empty->ctor();
    s_NoGraphics = empty;
}

UiGraphicRegistry* UiGraphicRegistry::Shared()
{
    // Runs cctor if it has not run yet. GraphicsOf calls Shared before it reads s_NoGraphics, so
    // the empty set exists by then even if nothing was ever added.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiGraphicRegistry>());
    if (s_Shared == nullptr)
    {
        UiGraphicRegistry* made = OrvaneNew<UiGraphicRegistry>();
        made->ctor();
        s_Shared = made;
    }
    return s_Shared;
}

UiGraphicRegistry::GraphicSet* UiGraphicRegistry::SetOf(Canvas* canvas)
{
    OrvaneObject* set = nullptr;
    return m_ByCanvas->TryGetValue(canvas, &set) ? static_cast<GraphicSet*>(set) : nullptr;
}

void UiGraphicRegistry::AddGraphic(Canvas* canvas, UiGraphic* graphic)
{
    if (Object::op_Equality(canvas, nullptr))
        return;
    UiGraphicRegistry* self = Shared();
    if (GraphicSet* set = self->SetOf(canvas))
    {
        // The cast is right only while the OrvaneObject base sits at the very start of UiGraphic.
        set->AddIfAbsent(reinterpret_cast<OrvaneObject*>(graphic));
        return;
    }
    GraphicSet* set = OrvaneNew<GraphicSet>();
    set->ctor();
    // A plain Add is enough because the set was made just above and cannot hold the graphic yet.
    set->Add(reinterpret_cast<OrvaneObject*>(graphic));
    self->m_ByCanvas->Add(canvas, set);
}

void UiGraphicRegistry::RemoveGraphic(Canvas* canvas, UiGraphic* graphic)
{
    if (Object::op_Equality(canvas, nullptr))
        return;
    UiGraphicRegistry* self = Shared();
    GraphicSet* set = self->SetOf(canvas);
    if (set == nullptr)
        return;
    set->Remove(reinterpret_cast<OrvaneObject*>(graphic));
    // Once the entry is gone, the next AddGraphic makes a new set, so a set kept from an earlier
    // GraphicsOf call may no longer be the registered one.
    if (set->get_Count() == 0)
        self->m_ByCanvas->Remove(canvas);
}

UiGraphicRegistry::GraphicSet* UiGraphicRegistry::GraphicsOf(Canvas* canvas)
{
    UiGraphicRegistry* self = Shared();
    GraphicSet* set = self->SetOf(canvas);
    // Callers can loop over the result without a null test. They must not write to it, since an
    // addition to s_NoGraphics would show up under every canvas that has no entry.
    return set != nullptr ? set : s_NoGraphics;
}
}

ORVANE_CLASS(VorelEngine::UI::UiGraphicRegistry, "VorelEngine.UI", "UiGraphicRegistry", kUiModule, System::Object)
{
    using VorelEngine::UI::UiGraphicRegistry;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_ByCanvas, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Shared, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_NoGraphics, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UiGraphicRegistry::cctor);
}
