#pragma once
// Destroying objects the UI made for itself: deferred to the end of the frame while playing.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::UI
{
struct UiObjectDestroy : OrvaneObject
{
    // Nothing for null. While playing, a game object is first detached from its parent, then the
    // object is destroyed at the end of the frame; otherwise at once.
    static void DetachAndDestroy(Object* object);
    // Nothing for null. At once in the editor, at the end of the frame in a player.
    static void DestroyEditorAware(Object* object);
};
}
