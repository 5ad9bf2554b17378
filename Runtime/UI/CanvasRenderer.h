#pragma once

#include "Runtime/BaseClasses/Component.h"

namespace UI
{
// Hands a UI element's geometry to its canvas.
class CanvasRenderer : public Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Component)
public:
    explicit CanvasRenderer(MemLabelId label) : Component(label) {}
};
}

void RegisterCanvasRendererType();
