#include "Runtime/UI/CanvasRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord UI::CanvasRenderer::s_TypeRecord {};

void RegisterCanvasRendererType()
{
    RegisterObjectClass<UI::CanvasRenderer>({ "CanvasRenderer", "UI", "UI", 222, kConcreteClass });
}
