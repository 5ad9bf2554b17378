#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

// An entity of a scene: a named, tagged holder of components.
class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
public:
    explicit GameObject(MemLabelId label) : EditorExtension(label) {}
};

void RegisterGameObjectType();
