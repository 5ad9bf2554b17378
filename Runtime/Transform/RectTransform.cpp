#include "Runtime/Transform/RectTransform.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord UI::RectTransform::s_TypeRecord {};

void RegisterRectTransformType()
{
    RegisterObjectClass<UI::RectTransform>({ "RectTransform", "UI", "Core", 224, kConcreteClass });
}
