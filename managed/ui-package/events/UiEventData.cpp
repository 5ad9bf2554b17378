#include "managed/ui-package/events/UiEventData.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
void UiEventData::ctor(EventSystem* owner)
{
    UiEventDataBase::ctor();
    m_OwnerSystem = owner;
}
}

using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiEventDataBase;

ORVANE_CLASS(UiEventData, "VorelEngine.EventSystems", "UiEventData", kUiModule, UiEventDataBase)
{
    // Typed as the event system's base behaviour until the event system is part of the package.
    builder.Field("m_OwnerSystem", offsetof(UiEventData, m_OwnerSystem), OrvaneTypeOf<VorelEngine::UI::UiBehaviourBase*>(),
        kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
}
