#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

class GUIElement;
struct Vector2f;

// Draws the GUI elements on its camera.
class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    explicit GUILayer(MemLabelId label) : Behaviour(label) {}

    // The element under the screen position, or null. The player draws no element kinds, so
    // nothing is ever under a position.
    GUIElement* HitTest(const Vector2f& screenPosition) const;
};

void RegisterGUILayerType();
// "VorelEngine.GUILayer::HitTest_Injected".
void RegisterGUILayerBindings();
