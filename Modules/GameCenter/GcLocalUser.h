#pragma once

#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace GameCenter
{
// The local player as the engine sees it; one per process, made on first use.
struct GcLocalUser
{
    bool available = false;  // the platform's local-player class was found
    ScriptingGCHandle image;  // the player's photo, a managed Texture2D kept alive; handle -1 until set

    static GcLocalUser& GetInstance();
    // Replaces the stored image (null clears it).
    void SetImage(ScriptingObjectPtr texture);
    ScriptingObjectPtr GetImage() const { return GetScriptingGCHandleTarget(image); }
};
}

// A new blank 76 x 76 Texture2D's managed wrapper, for a player whose photo has not come (null
// when the texture cannot be made).
ScriptingObjectPtr CreatePlaceholderUserImage();
