#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord GUIElement::s_TypeRecord {};

void RegisterGUIElementType()
{
    RegisterObjectClass<GUIElement>({ "GUIElement", "", "Core", 133, kAbstractClass });
}
