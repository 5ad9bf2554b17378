#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord UI::Canvas::s_TypeRecord {};

void RegisterCanvasType()
{
    RegisterObjectClass<UI::Canvas>({ "Canvas", "UI", "UI", 223, kConcreteClass });
}
