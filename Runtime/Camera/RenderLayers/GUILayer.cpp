#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord GUILayer::s_TypeRecord {};

void RegisterGUILayerType()
{
    RegisterObjectClass<GUILayer>({ "GUILayer", "", "Core", 92, kConcreteClass });
}
