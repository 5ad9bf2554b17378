#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Internal calls of the managed GameCenterPlatform: authentication, the local user and the
// loading of friends and other users.
namespace GameCenterPlatformBindings
{
void Authenticate();
bool GetAuthenticated();
ScriptingStringPtr Internal_UserName();
ScriptingStringPtr Internal_UserID();
bool GetIsUnderage();
ScriptingObjectPtr GetUserImage();
void LoadFriends(ScriptingObjectPtr callback);
void Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback);
}

void RegisterGameCenterPlatformBindings();
