#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Lets its camera draw lens flares.
class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
public:
    explicit FlareLayer(MemLabelId label) : Behaviour(label) {}

    // The camera on the game object gets, or loses, its flare brightness list.
    void AddToManager() override;
    void RemoveFromManager() override;
};

void RegisterFlareLayerType();
