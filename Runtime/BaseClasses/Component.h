#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

// A part of a game object that gives it data or behaviour.
class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)
public:
    explicit Component(MemLabelId label) : EditorExtension(label) {}
};

void RegisterComponentType();
