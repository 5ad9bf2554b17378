#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Draws the GUI elements on its camera.
class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    explicit GUILayer(MemLabelId label) : Behaviour(label) {}
};

void RegisterGUILayerType();
