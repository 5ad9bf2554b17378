#include "Runtime/Camera/Lighting/FlareLayer.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord FlareLayer::s_TypeRecord {};

void RegisterFlareLayerType()
{
    RegisterObjectClass<FlareLayer>({ "FlareLayer", "", "Core", 124, kConcreteClass });
}
