/*
 * Holds one list of raycasters, made by the static constructor and reached through GetAll(), which
 * has that constructor run first if needed. Register and Unregister both search the list before
 * changing it, so repeating either call has no effect.
 */
#include "managed/ui-package/events/raycasters/UiRaycasterRegistry.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
UiRaycasterRegistry::RaycasterList* UiRaycasterRegistry::s_Enabled = nullptr;

void UiRaycasterRegistry::cctor() { s_Enabled = RaycasterList::New(); }

// By reference: engine-object equality would take two destroyed raycasters for one.
int32_t UiRaycasterRegistry::PositionOf(UiRaycasterBase* raycaster)
{
    RaycasterList* list = GetAll();
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        if (list->get_Item(i) == reinterpret_cast<OrvaneObject*>(raycaster))
            return i;
    }
    // Callers test the sign, since 0 is a valid position: that of the first raycaster.
    return -1;
}

void UiRaycasterRegistry::Register(UiRaycasterBase* raycaster)
{
    if (PositionOf(raycaster) < 0)
        GetAll()->Add(reinterpret_cast<OrvaneObject*>(raycaster));
}

void UiRaycasterRegistry::Unregister(UiRaycasterBase* raycaster)
{
    const int32_t position = PositionOf(raycaster);
    // Removal keeps the order of the rest but shifts later ones down: with three listed, removing
    // position 1 moves the third to 1.
    if (position >= 0)
        GetAll()->RemoveAt(position);
}

UiRaycasterRegistry::RaycasterList* UiRaycasterRegistry::GetAll()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiRaycasterRegistry>());
    return s_Enabled;
}
}

ORVANE_CLASS(VorelEngine::UI::UiRaycasterRegistry, "VorelEngine.EventSystems", "UiRaycasterRegistry", kUiModule, System::Object)
{
    using VorelEngine::UI::UiRaycasterRegistry;
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(s_Enabled, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UiRaycasterRegistry::cctor);
}
