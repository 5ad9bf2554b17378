#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/TextureTestDevice.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
std::vector<std::string>& Calls()
{
    return GetManagedModuleFixtureCalls().gameCenterCalls;
}

std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToUTF8(text).c_str();
}

class GameCenterPlatformTest : public TextureDeviceTest
{
protected:
    ScopedFixtureMonoManager m_Scripting;
};

TEST_F(GameCenterPlatformTest, WithoutGameKit_AuthenticateAnswersNotSupportedAtOnceAndQueriesAnswerEmpty)
{
    using namespace GameCenterPlatformBindings;
    Authenticate();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, GameCenter is not supported)" });
    EXPECT_FALSE(GetAuthenticated());
    EXPECT_FALSE(GetIsUnderage());
    EXPECT_EQ(Utf8(Internal_UserName()), "");
    EXPECT_EQ(Utf8(Internal_UserID()), "");

    // Each call makes a new blank 76 x 76 texture.
    ScriptingObjectPtr first = GetUserImage();
    ScriptingObjectPtr second = GetUserImage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Texture2D* texture = static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(second));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 76);
    EXPECT_EQ(texture->GetDataHeight(), 76);
    GameCenter::GcLocalUser::GetInstance().SetImage(nullptr);
    for (ScriptingObjectPtr image : { first, second })
        Object::DestroySingleObject(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image)));

    // Other requests deliver nothing, now or in later frames.
    Calls().clear();
    LoadFriends(CreateScriptingString("friends"));
    Internal_LoadUsers(nullptr, CreateScriptingString("users"));
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameCenterPlatformTest, QueuedCallbacksArriveOnePerFrameOldestFirstPastAThrowingOne)
{
    ScriptingArguments failed;
    failed.AddInt(0);
    failed.AddString("first");
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, failed);
    ScriptingGCHandle callback;
    GCHandle::AcquireStrong(callback, CreateScriptingString("users callback"));
    QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback, ScriptingArguments {});
    ScriptingArguments succeeded;
    succeeded.AddInt(1);
    succeeded.AddManagedString(nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, succeeded);
    EXPECT_TRUE(Calls().empty());
    ForceGarbageCollection();

    GetManagedModuleFixtureCalls().gameCenterThrowingMethod = "AuthenticateCallbackWrapper";
    LogRecorder log;
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, first)" });
    EXPECT_FALSE(log.OfType(kLogTypeException).empty());
    GetManagedModuleFixtureCalls().gameCenterThrowingMethod.clear();

    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    const std::vector<std::string> expected = {
        "AuthenticateCallbackWrapper(0, first)",
        "TriggerUsersCallbackWrapper(users callback)",
        "AuthenticateCallbackWrapper(1, null)",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(GameCenterPlatformTest, RecordFillingCallsFromAPlatformThreadRunAtOnceAttached)
{
    std::thread completion([] {
        ScriptingArguments count;
        count.AddInt(3);
        InvokeGameCenterCallback("ClearUsers", count);
    });
    completion.join();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ClearUsers(3)" });
}
}
