/*
 * Queues an element's instance id with the shared registry for adding or removal; without a
 * registry the request is dropped, so elements may come and go outside the registry's lifetime.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/RenderLayers/GUIElementRegistry.h"

TypeRecord GUIElement::s_TypeRecord {};

void GUIElement::AddToLayers()
{
    if (GUIElementRegistry* registry = GetGUIElementRegistry())
        registry->RequestAdd(GetInstanceID());
}

void GUIElement::RemoveFromLayers()
{
    if (GUIElementRegistry* registry = GetGUIElementRegistry())
        registry->RequestRemove(GetInstanceID());
}

void RegisterGUIElementType()
{
    RegisterObjectClass<GUIElement>({ "GUIElement", "", "Core", 133, kAbstractClass });
}
