#pragma once

#include "Runtime/BaseClasses/Object.h"

// Base of game objects, components and the named assets; adds nothing at run time.
class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)
public:
    explicit EditorExtension(MemLabelId label) : Object(label) {}
};

void RegisterEditorExtensionType();
