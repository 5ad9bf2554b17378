#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Base of the screen-space elements a GUI layer draws.
class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    explicit GUIElement(MemLabelId label) : Behaviour(label) {}
};

void RegisterGUIElementType();
