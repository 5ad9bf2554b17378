#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord UI::CanvasGroup::s_TypeRecord {};

void RegisterCanvasGroupType()
{
    RegisterObjectClass<UI::CanvasGroup>({ "CanvasGroup", "UI", "UI", 225, kConcreteClass });
}
