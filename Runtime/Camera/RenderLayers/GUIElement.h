#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Geometry/Rect.h"

struct ShaderPassContext;

// Base of the screen-space elements a GUI layer draws and hit-tests. A kind registers with the
// layers while it is in its managers (AddToLayers and RemoveFromLayers from its AddToManager
// and RemoveFromManager); the requests take effect at the next layer render.
class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    explicit GUIElement(MemLabelId label) : Behaviour(label) {}

    // Draws the element into the camera's screen rectangle (x, y, width, height in pixels).
    virtual void RenderGUIElement(const Rectf& screenRect, ShaderPassContext& context) = 0;
    // The element's screen rectangle for the camera's pixel rectangle.
    virtual Rectf GetHitRect(const Rectf& cameraRect) const = 0;

    void AddToLayers();
    void RemoveFromLayers();
};

void RegisterGUIElementType();
