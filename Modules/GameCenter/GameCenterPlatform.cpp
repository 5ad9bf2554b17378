#include "Modules/GameCenter/GameCenterPlatform.h"

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

using GameCenter::GcLocalUser;

namespace GameCenterPlatformBindings
{
void Authenticate()
{
    GcLocalUser& user = GcLocalUser::GetInstance();
    if (!user.available)
    {
        ScriptingArguments arguments;
        arguments.AddInt(0);
        arguments.AddString("GameCenter is not supported");
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
    }
}

bool GetAuthenticated()
{
    GcLocalUser::GetInstance();
    return false;
}

ScriptingStringPtr Internal_UserName()
{
    GcLocalUser::GetInstance();
    return CreateScriptingString("");
}

ScriptingStringPtr Internal_UserID()
{
    GcLocalUser::GetInstance();
    return CreateScriptingString("");
}

bool GetIsUnderage()
{
    GcLocalUser::GetInstance();
    return false;
}

// While not authenticated every call stores and answers a new placeholder.
ScriptingObjectPtr GetUserImage()
{
    GcLocalUser& user = GcLocalUser::GetInstance();
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    user.SetImage(placeholder);
    return placeholder;
}

// Without GameKit the requests reach no platform class and nothing is delivered.
void LoadFriends(ScriptingObjectPtr)
{
    GcLocalUser::GetInstance();
}

void Internal_LoadUsers(ScriptingArrayPtr, ScriptingObjectPtr)
{
}
}

void RegisterGameCenterPlatformBindings()
{
    using namespace GameCenterPlatformBindings;
    struct Binding { const char* name; const void* function; };
    const Binding bindings[] = {
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Authenticate", reinterpret_cast<const void*>(&Authenticate) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetAuthenticated", reinterpret_cast<const void*>(&GetAuthenticated) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", reinterpret_cast<const void*>(&Internal_UserName) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", reinterpret_cast<const void*>(&Internal_UserID) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetIsUnderage", reinterpret_cast<const void*>(&GetIsUnderage) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetUserImage", reinterpret_cast<const void*>(&GetUserImage) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LoadFriends", reinterpret_cast<const void*>(&LoadFriends) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", reinterpret_cast<const void*>(&Internal_LoadUsers) },
    };
    for (const Binding& binding : bindings)
        RegisterInternalCall(binding.name, binding.function);
}
