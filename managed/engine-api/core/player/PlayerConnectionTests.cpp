#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/core/player/PlayerConnection.h"

namespace ConnectionTests
{
std::vector<std::string> s_Calls;

struct Handler : OrvaneObject
{
    void OnMessage(VorelEngine::Networking::PlayerConnection::MessageArguments* arguments)
    {
        s_Calls.push_back("message " + std::to_string(arguments->playerId) + " " + std::to_string(arguments->data ? arguments->data->Length() : -1));
    }
    void OnOther(VorelEngine::Networking::PlayerConnection::MessageArguments*) { s_Calls.push_back("other"); }
    void OnConnected(int32_t playerId) { s_Calls.push_back("connected " + std::to_string(playerId)); }
};
}

using ConnectionTests::Handler;
using ConnectionTests::s_Calls;
using namespace VorelEngine::Networking::PlayerConnection;

ORVANE_CLASS(Handler, "ConnectionTests", "Handler", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("OnMessage", &Handler::OnMessage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnOther", &Handler::OnOther, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnConnected", &Handler::OnConnected, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// The engine's side: the native connection's operations, counted.
int s_NativeRegisters = 0;
int s_NativeUnregisters = 0;
int s_Polls = 0;
int s_Initializes = 0;
int32_t s_HideFlags = -1;

void FakeRegister(OrvaneString*) { ++s_NativeRegisters; }
void FakeUnregister(OrvaneString*)
{
    ++s_NativeUnregisters;
    s_Calls.push_back("native unregister");
}
void FakePoll() { ++s_Polls; }
void FakeInitialize() { ++s_Initializes; }
void FakeSetHideFlags(VorelEngine::Object*, int32_t flags) { s_HideFlags = flags; }
// The engine makes the object and enables it.
VorelEngine::ScriptableObject* FakeCreateInstance(System::Type*)
{
    auto* connection = OrvaneNew<PlayerConnection>();
    connection->ctor();
    connection->m_CachedPtr = reinterpret_cast<void*>(0x3000);
    connection->OnEnable();
    return connection;
}

using RegisterCall = InternalCallFake<"VorelEngine.PlayerConnectionInternal::RegisterInternal(System.String)", void (*)(OrvaneString*)>;
using UnregisterCall = InternalCallFake<"VorelEngine.PlayerConnectionInternal::UnregisterInternal(System.String)", void (*)(OrvaneString*)>;
using PollCall = InternalCallFake<"VorelEngine.PlayerConnectionInternal::PollInternal()", void (*)()>;
using InitializeCall = InternalCallFake<"VorelEngine.PlayerConnectionInternal::Initialize()", void (*)()>;
using SetHideFlagsCall = InternalCallFake<"VorelEngine.Object::set_hideFlags(VorelEngine.HideFlags)", void (*)(VorelEngine::Object*, int32_t)>;
using CreateInstanceCall =
    InternalCallFake<"VorelEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type)", VorelEngine::ScriptableObject* (*)(System::Type*)>;
const RegisterCall kRegisterCall;
const UnregisterCall kUnregisterCall;
const PollCall kPollCall;
const InitializeCall kInitializeCall;
const SetHideFlagsCall kSetHideFlagsCall;
const CreateInstanceCall kCreateInstanceCall;

System::Guid kMessageId {};

struct PlayerConnectionTest : ::testing::Test
{
    void SetUp() override
    {
        StartManagedTestRuntime();
        RegisterDebugBindings();
        s_NativeRegisters = s_NativeUnregisters = s_Polls = s_Initializes = 0;
        s_HideFlags = -1;
        s_Calls.clear();
        PlayerConnection::s_Instance = nullptr;
        handler = OrvaneNew<Handler>();
        kMessageId = System::Guid::Parse(OrvaneNewString("0a1b2c3d-0000-4000-8000-00000000abcd"));
    }

    // The connection the tests made is a stand-in the next test must not find.
    void TearDown() override { PlayerConnection::s_Instance = nullptr; }

    MessageListener* Listener(const char* method)
    {
        return OrvaneNewDelegate<MessageListener>(handler, OrvaneFindMethod(OrvaneClassOf<Handler>(), method, 1));
    }

    Handler* handler = nullptr;
    RegisterCall::Scope m_Register { &FakeRegister };
    UnregisterCall::Scope m_Unregister { &FakeUnregister };
    PollCall::Scope m_Poll { &FakePoll };
    InitializeCall::Scope m_Initialize { &FakeInitialize };
    SetHideFlagsCall::Scope m_SetHideFlags { &FakeSetHideFlags };
    CreateInstanceCall::Scope m_CreateInstance { &FakeCreateInstance };
};

TEST_F(PlayerConnectionTest, TheSingletonIsHiddenAndInitialisesTheConnectionOnce)
{
    PlayerConnection* connection = PlayerConnection::get_instance();
    EXPECT_EQ(PlayerConnection::get_instance(), connection);
    EXPECT_EQ(s_HideFlags, 61);
    connection->OnEnable();
    EXPECT_EQ(s_Initializes, 1);
}

TEST_F(PlayerConnectionTest, AnIdIsRegisteredNativelyOnceAndUnregisteredAfterItsLastHandler)
{
    PlayerConnection* connection = PlayerConnection::get_instance();
    MessageListener* first = Listener("OnMessage");
    MessageListener* second = Listener("OnOther");
    connection->Register(kMessageId, first);
    connection->Register(kMessageId, second);
    EXPECT_EQ(s_NativeRegisters, 1);

    connection->Unregister(kMessageId, first);
    EXPECT_EQ(s_NativeUnregisters, 0);
    connection->Unregister(kMessageId, second);
    EXPECT_EQ(s_NativeUnregisters, 1);
    EXPECT_EQ(connection->m_Events->m_Subscribers->get_Count(), 0);

    // An id nobody registered only asks the connection.
    connection->Unregister(System::Guid::NewGuid(), first);
    EXPECT_EQ(s_NativeUnregisters, 2);
}

TEST_F(PlayerConnectionTest, MessagesReachTheHandlersOfTheirIdOnly)
{
    PlayerConnection* connection = PlayerConnection::get_instance();
    connection->Register(kMessageId, Listener("OnMessage"));
    const uint8_t bytes[] = { 1, 2, 3 };
    PlayerConnection::MessageCallbackInternal(const_cast<uint8_t*>(bytes), 3, 7, kMessageId.ToString());
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "message 7 3" }));

    s_Calls.clear();
    LogRecorder recorder;
    PlayerConnection::MessageCallbackInternal(nullptr, 0, 7, System::Guid::NewGuid().ToString());
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(recorder.OfType(kLogTypeError).size(), 1u);
}

TEST_F(PlayerConnectionTest, BadMessageIdsAndAddresslessBytesAreRefused)
{
    PlayerConnection* connection = PlayerConnection::get_instance();
    connection->Register(kMessageId, Listener("OnMessage"));
    EXPECT_EQ(DescribeRaised([&] { PlayerConnection::MessageCallbackInternal(nullptr, 5, 1, kMessageId.ToString()); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { connection->Register(System::Guid::Empty, Listener("OnOther")); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { connection->Send(System::Guid::Empty, nullptr); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(s_NativeRegisters, 1);
}

TEST_F(PlayerConnectionTest, WaitingWithoutTimeReturnsAtOnceWithoutPolling)
{
    PlayerConnection* connection = PlayerConnection::get_instance();
    EXPECT_FALSE(connection->BlockUntilRecvMsg(kMessageId, 0));
    EXPECT_EQ(s_Polls, 0);
    EXPECT_EQ(s_NativeRegisters, 1);
    EXPECT_EQ(s_NativeUnregisters, 1);
    EXPECT_EQ(connection->m_Events->m_Subscribers->get_Count(), 0);
}

TEST_F(PlayerConnectionTest, ANewConnectionListenerHearsOfEarlierConnectionsInOrder)
{
    PlayerConnection::ConnectedCallbackInternal(3);
    PlayerConnection::ConnectedCallbackInternal(5);
    PlayerConnection* connection = PlayerConnection::get_instance();
    auto* listener = OrvaneNewDelegate<ConnectionListener>(handler, OrvaneFindMethod(OrvaneClassOf<Handler>(), "OnConnected", 1));
    connection->RegisterConnection(listener);
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "connected 3", "connected 5" }));
    PlayerConnection::DisconnectedCallback(3);
    PlayerConnection::ConnectedCallbackInternal(8);
    EXPECT_EQ(s_Calls.back(), "connected 8");
    EXPECT_EQ(connection->m_ConnectedPlayers->get_Count(), 2);
    EXPECT_EQ(connection->m_ConnectedPlayers->get_Item(0), 5);
}
}
