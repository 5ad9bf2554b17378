/*
 * Keeps the local player's record in a process-wide lazy global and builds the managed textures
 * that show a player's photo. A photo request's outcome picks between the placeholder and the
 * decoded photo; both routes make their native texture through one helper and then wrap it.
 * GetInstance looks up availability once, when it creates the record, so later changes show up
 * only after ForgetInstance has looked again.
 */
#include "Modules/GameCenter/GcLocalUser.h"

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameKitClasses.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
const int32_t kPlaceholderImageSize = 76;
const int32_t kPlayerImageFormat = 5;

LazyGlobal<GameCenter::GcLocalUser> s_LocalUser(kMemScriptManager, 16, "", "");

// A new texture for a player image; initialised tells whether it took the size.
Texture2D* NewPlayerImageTexture(int32_t width, int32_t height, bool& initialised)
{
    initialised = false;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    // AwakeFromLoad runs even when InitTexture fails, so the caller still gets a texture and has
    // to check initialised before writing pixels.
    initialised = texture->InitTexture(width, height, TextureFormat(kPlayerImageFormat), 0, 1, -1);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}
}

ScriptingObjectPtr TextureFromUIImage(const std::shared_ptr<GKPhoto>& photo)
{
    const int32_t width = photo != nullptr ? static_cast<int32_t>(photo->width) : 0;
    const int32_t height = photo != nullptr ? static_cast<int32_t>(photo->height) : 0;
    bool initialised = false;
    Texture2D* texture = NewPlayerImageTexture(width, height, initialised);
    if (texture == nullptr)
        return nullptr;
    // Decoding needs both set-up storage and actual bytes. Its result is ignored, so a failed
    // decode still returns a wrapper.
    if (initialised && photo != nullptr && !photo->png.empty())
        ImageConversion::LoadImage(*texture, photo->png.data(), photo->png.size(), false, false);
    return GetOrCreateScriptingWrapper(texture);
}

namespace GameCenter
{
GcLocalUser& GcLocalUser::GetInstance()
{
    GcLocalUser* user = s_LocalUser.Get();
    if (user != nullptr)
        return *user;
    user = s_LocalUser.Create();
    RecordGameCenterDomain();
    user->available = GetGKLocalPlayer() != nullptr;
    return *user;
}

void GcLocalUser::ForgetInstance()
{
    // The load attempt is forgotten first so that the lookup below starts over. An existing record
    // stays in place, which keeps references from GetInstance valid.
    ForgetGameKitLoadAttempt();
    if (GcLocalUser* user = s_LocalUser.Get())
    {
        user->SetImage(nullptr);
        user->available = GetGKLocalPlayer() != nullptr;
    }
}

void GcLocalUser::SetImage(ScriptingObjectPtr texture)
{
    if (texture == nullptr)
        GCHandle::Release(image);
    else
        GCHandle::AcquireStrong(image, texture);
}
}

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    bool initialised = false;
    Texture2D* texture = NewPlayerImageTexture(kPlaceholderImageSize, kPlaceholderImageSize, initialised);
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

ScriptingObjectPtr TextureFromPhotoResult(const std::shared_ptr<GKPhoto>& photo, const GKError* error)
{
    // A null photo without an error falls through and asks for a 0 x 0 texture, not the
    // placeholder.
    if (error != nullptr && photo == nullptr)
        return CreatePlaceholderUserImage();
    return TextureFromUIImage(photo);
}
