#pragma once

#include <memory>

#include "Runtime/Scripting/ScriptingGCHandle.h"

struct GKError;
struct GKPhoto;

namespace GameCenter
{
// The local player as the engine sees it; one per process, made on first use.
struct GcLocalUser
{
    bool available = false;  // the platform's local player was found
    ScriptingGCHandle image;  // the player's photo, a managed Texture2D kept alive; handle -1 until set

    static GcLocalUser& GetInstance();
    // Drops the record and the framework's load attempt, so the next use looks again; for tests.
    static void ForgetInstance();
    // Replaces the stored image (null clears it).
    void SetImage(ScriptingObjectPtr texture);
    ScriptingObjectPtr GetImage() const { return GetScriptingGCHandleTarget(image); }
};
}

// A new blank 76 x 76 Texture2D's managed wrapper, for a player whose photo has not come (null
// when the texture cannot be made).
ScriptingObjectPtr CreatePlaceholderUserImage();

// A new Texture2D of the image's size holding its decoded pixels (blank when the image is missing
// or cannot be decoded). Call attached to the managed domain.
ScriptingObjectPtr TextureFromUIImage(const std::shared_ptr<GKPhoto>& photo);

// The texture a photo request's outcome gives: with an error, the photo's texture when one came,
// else the placeholder; without one, the photo's texture (a photo that is missing or cannot be
// decoded leaves the texture blank). Call attached to the managed domain.
ScriptingObjectPtr TextureFromPhotoResult(const std::shared_ptr<GKPhoto>& photo, const GKError* error);
