#pragma once

class IAnimation;

// The renderer's animation bindings: material slots, material properties and the plain
// "m_ReceiveShadows" and "m_SortingOrder" fields, registered with the animation module when it
// runs. Made once and kept until CleanupRendererAnimationBindings.
void RegisterRendererAnimationBindings(IAnimation& animation);
void CleanupRendererAnimationBindings();
