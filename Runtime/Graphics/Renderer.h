#pragma once

#include "Runtime/BaseClasses/Component.h"

// Base of the components that draw geometry.
class Renderer : public Component
{
    DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    explicit Renderer(MemLabelId label) : Component(label) {}
};

void RegisterRendererType();
