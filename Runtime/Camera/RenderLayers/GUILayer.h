#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Geometry/Rect.h"

class GUIElement;
struct ShaderPassContext;
struct Vector2f;

// Lets its camera draw the registered GUI elements after its scene and answer hit tests
// against them.
class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    explicit GUILayer(MemLabelId label) : Behaviour(label) {}

    // Applies the elements' pending registrations, then draws every element on a layer of the
    // mask, back to front by local z (equal z in no defined order), into the screen rectangle.
    static void RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& screenRect);

    // The element under the screen position, the one of greatest local z when several are
    // (the lowest instance id among equals); null outside the camera's viewport. Elements on
    // layer 2 are never hit.
    GUIElement* HitTest(const Vector2f& screenPosition) const;

    static void InitializeClass();
    static void CleanupClass();
};

void RegisterGUILayerType();
// "VorelEngine.GUILayer::HitTest_Injected".
void RegisterGUILayerBindings();
