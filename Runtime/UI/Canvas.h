#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

namespace UI
{
// The root area in which UI elements are laid out and drawn.
class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour)
public:
    explicit Canvas(MemLabelId label) : Behaviour(label) {}
};
}

void RegisterCanvasType();
