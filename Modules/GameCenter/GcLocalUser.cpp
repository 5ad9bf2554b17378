#include "Modules/GameCenter/GcLocalUser.h"

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameKitClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
const int32_t kPlaceholderImageSize = 76;
const int32_t kPlayerImageFormat = 5;

LazyGlobal<GameCenter::GcLocalUser> s_LocalUser(kMemScriptManager, 16, "", "");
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
    user->available = GetGKLocalPlayerClass() != nullptr;
    return *user;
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
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->InitTexture(kPlaceholderImageSize, kPlaceholderImageSize, TextureFormat(kPlayerImageFormat), 0, 1, -1);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(texture);
}
