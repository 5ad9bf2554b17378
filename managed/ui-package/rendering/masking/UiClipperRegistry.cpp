/*
 * Holds the active clippers in one shared instance and runs them in turn. The static methods reach
 * the set through Shared, so whichever is called first creates it; RunCullPass then calls
 * ApplyClipping by index over the live set, not over a copy.
 */
#include "managed/ui-package/rendering/masking/UiClipperRegistry.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
UiClipperRegistry* UiClipperRegistry::s_Shared = nullptr;

void UiClipperRegistry::ctor()
{
    m_ActiveClippers = OrvaneNew<Events::ListedSet<OrvaneObject*>>();
    m_ActiveClippers->ctor();
}

UiClipperRegistry* UiClipperRegistry::Shared()
{
    // The instance is published only after its constructor has run, so callers do not see one
    // whose set is still null.
    if (s_Shared == nullptr)
    {
        auto* made = OrvaneNew<UiClipperRegistry>();
        made->ctor();
        s_Shared = made;
    }
    return s_Shared;
}

void UiClipperRegistry::AddClipper(IUiClipper* clipper)
{
    if (clipper == nullptr)
        return;
    Shared()->m_ActiveClippers->AddIfAbsent(clipper);
}

void UiClipperRegistry::RemoveClipper(IUiClipper* clipper)
{
    if (clipper == nullptr)
        OrvaneRaiseArgumentNull("clipper");
    Shared()->m_ActiveClippers->Remove(clipper);
}

void UiClipperRegistry::RunCullPass()
{
    Events::ListedSet<OrvaneObject*>* clippers = Shared()->m_ActiveClippers;
    // ApplyClipping may change the set, and a count taken once could then lead past its end. A
    // clipper that raises ends the loop, leaving the later ones without their pass.
    for (int32_t i = 0; i < clippers->get_Count(); ++i)
        static_cast<IUiClipper*>(clippers->get_Item(i))->ApplyClipping();
}
}

using VorelEngine::UI::UiClipperRegistry;

ORVANE_CLASS(UiClipperRegistry, "VorelEngine.UI", "UiClipperRegistry", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_ActiveClippers, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Shared, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &UiClipperRegistry::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Shared", &UiClipperRegistry::Shared, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AddClipper", &UiClipperRegistry::AddClipper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveClipper", &UiClipperRegistry::RemoveClipper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RunCullPass", &UiClipperRegistry::RunCullPass, kOrvaneStatic, kOrvaneNotVirtual);
}
