#include "managed/engine-api/core/player/PlayerConnection.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/EventRegistration.h"
#include "managed/engine-api/services/application/PlayerConnectionInternal.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
constexpr VorelEngine::HideFlags kHiddenAndNotSaved = static_cast<VorelEngine::HideFlags>(61);

void RefuseEmptyId(System::Guid messageId)
{
    if (messageId.Equals(System::Guid::Empty))
        System::RaiseArgumentWithParameter("Cannot use Guid.Empty as a message id.", "messageId");
}

// Flags the wait of BlockUntilRecvMsg when its message arrives.
struct ReceivedFlag : OrvaneObject
{
    bool received;
    void Set(VorelEngine::Networking::PlayerConnection::MessageArguments*) { received = true; }
};
}

namespace VorelEngine::Networking::PlayerConnection
{
void PlayerEditorConnectionEvents::ctor()
{
    m_Subscribers = SubscriberList::New();
    m_ConnectionEvent = OrvaneNew<ConnectionEvent>();
    m_ConnectionEvent->ctor();
    m_DisconnectionEvent = OrvaneNew<ConnectionEvent>();
    m_DisconnectionEvent->ctor();
}

void PlayerEditorConnectionEvents::InvokeMessageIdSubscribers(System::Guid messageId, OrvaneArrayOf<uint8_t>* data, int32_t playerId)
{
    bool any = false;
    MessageArguments* arguments = nullptr;
    for (int32_t i = 0; i < m_Subscribers->get_Count(); ++i)
    {
        MessageTypeSubscribers* subscribers = m_Subscribers->get_Item(i);
        if (!subscribers->get_MessageTypeId().Equals(messageId))
            continue;
        if (arguments == nullptr)
        {
            arguments = OrvaneNew<MessageArguments>();
            arguments->playerId = playerId;
            arguments->data = data;
        }
        any = true;
        subscribers->m_MessageEvent->Invoke(arguments);
    }
    if (!any)
        Debug::LogError(System::String_Concat(OrvaneNewString("No actions found for messageId: "), messageId.ToString()));
}

MessageEvent* PlayerEditorConnectionEvents::AddAndCreate(System::Guid messageId)
{
    for (int32_t i = 0; i < m_Subscribers->get_Count(); ++i)
    {
        MessageTypeSubscribers* subscribers = m_Subscribers->get_Item(i);
        if (subscribers->get_MessageTypeId().Equals(messageId))
        {
            ++subscribers->m_SubscriberCount;
            return subscribers->m_MessageEvent;
        }
    }
    auto* subscribers = OrvaneNew<MessageTypeSubscribers>();
    subscribers->m_MessageTypeId = messageId.ToString();
    subscribers->m_MessageEvent = OrvaneNew<MessageEvent>();
    subscribers->m_MessageEvent->ctor();
    m_Subscribers->Add(subscribers);
    ++subscribers->m_SubscriberCount;
    return subscribers->m_MessageEvent;
}

void PlayerEditorConnectionEvents::UnregisterManagedCallback(System::Guid messageId, MessageListener* callback)
{
    for (int32_t i = 0; i < m_Subscribers->get_Count(); ++i)
    {
        MessageTypeSubscribers* subscribers = m_Subscribers->get_Item(i);
        if (!subscribers->get_MessageTypeId().Equals(messageId))
            continue;
        --subscribers->m_SubscriberCount;
        subscribers->m_MessageEvent->RemoveListener(callback);
        if (subscribers->m_SubscriberCount <= 0)
            m_Subscribers->RemoveAt(i);
        return;
    }
}

bool PlayerEditorConnectionEvents::HasSubscribers(System::Guid messageId)
{
    for (int32_t i = 0; i < m_Subscribers->get_Count(); ++i)
    {
        if (m_Subscribers->get_Item(i)->get_MessageTypeId().Equals(messageId))
            return true;
    }
    return false;
}

void PlayerConnection::ctor()
{
    m_Events = OrvaneNew<PlayerEditorConnectionEvents>();
    m_Events->ctor();
    m_ConnectedPlayers = System::Collections::Generic::List<int32_t>::New();
}

PlayerConnection* PlayerConnection::get_instance()
{
    if (Object::op_Inequality(s_Instance, nullptr))
        return s_Instance;
    return CreateInstance();
}

PlayerConnection* PlayerConnection::CreateInstance()
{
    s_Instance = ScriptableObject::CreateInstance<PlayerConnection>();
    s_Instance->set_hideFlags(kHiddenAndNotSaved);
    return s_Instance;
}

bool PlayerConnection::get_isConnected() { return PlayerConnectionInternal::IsConnected(); }

void PlayerConnection::OnEnable()
{
    if (m_IsInitialized)
        return;
    m_IsInitialized = true;
    PlayerConnectionInternal::Initialize();
}

void PlayerConnection::Register(System::Guid messageId, MessageListener* callback)
{
    RefuseEmptyId(messageId);
    if (!m_Events->HasSubscribers(messageId))
        PlayerConnectionInternal::Register(messageId);
    m_Events->AddAndCreate(messageId)->AddListener(callback);
}

void PlayerConnection::Unregister(System::Guid messageId, MessageListener* callback)
{
    m_Events->UnregisterManagedCallback(messageId, callback);
    if (!m_Events->HasSubscribers(messageId))
        PlayerConnectionInternal::Unregister(messageId);
}

void PlayerConnection::RegisterConnection(ConnectionListener* callback)
{
    for (int32_t i = 0; i < m_ConnectedPlayers->get_Count(); ++i)
        callback->Invoke(m_ConnectedPlayers->get_Item(i));
    m_Events->m_ConnectionEvent->AddListener(callback);
}

void PlayerConnection::RegisterDisconnection(ConnectionListener* callback) { m_Events->m_DisconnectionEvent->AddListener(callback); }

void PlayerConnection::Send(System::Guid messageId, OrvaneArrayOf<uint8_t>* data)
{
    RefuseEmptyId(messageId);
    PlayerConnectionInternal::SendMessage(messageId, data, 0);
}

bool PlayerConnection::BlockUntilRecvMsg(System::Guid messageId, int32_t timeout)
{
    auto* flag = OrvaneNew<ReceivedFlag>();
    // Over the method record, so that Unregister finds it by target and method.
    auto* handler = OrvaneNewDelegate<MessageListener>(flag, OrvaneFindMethod(OrvaneClassOf<ReceivedFlag>(), "Set", 1));
    const System::DateTime start = System::DateTime::get_Now();
    Register(messageId, handler);
    while (System::DateTime::get_Now().SubtractDate(start).get_TotalMilliseconds() < timeout && !flag->received)
        PlayerConnectionInternal::Poll();
    Unregister(messageId, handler);
    return flag->received;
}

void PlayerConnection::DisconnectAll() { PlayerConnectionInternal::DisconnectAll(); }

void PlayerConnection::MessageCallbackInternal(void* data, uint64_t size, uint64_t guid, OrvaneString* messageId)
{
    OrvaneArrayOf<uint8_t>* bytes = nullptr;
    if (size != 0)
    {
        if (size > static_cast<uint64_t>(INT64_MAX))
            OrvaneRaiseOverflow();
        if (data == nullptr)
            System::RaiseArgumentWithParameter("A message with bytes must come with their address.", "data");
        bytes = OrvaneNewArrayOf<uint8_t>(static_cast<int64_t>(size));
        std::memcpy(bytes->Elements(), data, size);
    }
    get_instance()->m_Events->InvokeMessageIdSubscribers(System::Guid::Parse(messageId), bytes, static_cast<int32_t>(guid));
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* connection = get_instance();
    connection->m_ConnectedPlayers->Add(playerId);
    connection->m_Events->m_ConnectionEvent->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    PlayerConnection* connection = get_instance();
    connection->m_ConnectedPlayers->Remove(playerId);
    connection->m_Events->m_DisconnectionEvent->Invoke(playerId);
}
}

namespace
{
using namespace VorelEngine::Networking::PlayerConnection;
using namespace VorelEngine::Events;
using MessageCall = DelegateCall<MessageArguments*>;
using T0 = OrvaneGenericParameter<0>;
constexpr const char* kNamespace = "VorelEngine.Networking.PlayerConnection";
}

ORVANE_CLASS(MessageArguments, kNamespace, "MessageArguments", kCoreModule, System::Object)
{
    ORVANE_FIELD(playerId, kOrvaneFieldPublic);
    ORVANE_FIELD(data, kOrvaneFieldPublic);
}
VOREL_EVENT_INSTANCES("`1", MessageListener, MessageCall, MessageEvent, MessageArguments*)
ORVANE_CLASS(MessageTypeSubscribers, kNamespace, "MessageTypeSubscribers", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_MessageTypeId, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SubscriberCount, kOrvaneFieldPublic);
    ORVANE_FIELD(m_MessageEvent, kOrvaneFieldPublic);
    ORVANE_METHOD("get_MessageTypeId", &MessageTypeSubscribers::get_MessageTypeId, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(SubscriberList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<T0>, MessageTypeSubscribers*);
    System::Collections::Generic::DescribeList<MessageTypeSubscribers*>(builder);
}
ORVANE_CLASS(PlayerEditorConnectionEvents, kNamespace, "PlayerEditorConnectionEvents", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Subscribers, kOrvaneFieldPublic);
    ORVANE_FIELD(m_ConnectionEvent, kOrvaneFieldPublic);
    ORVANE_FIELD(m_DisconnectionEvent, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &PlayerEditorConnectionEvents::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeMessageIdSubscribers", &PlayerEditorConnectionEvents::InvokeMessageIdSubscribers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddAndCreate", &PlayerEditorConnectionEvents::AddAndCreate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("UnregisterManagedCallback", &PlayerEditorConnectionEvents::UnregisterManagedCallback, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(ReceivedFlag, kNamespace, "ReceivedFlag", kCoreModule, System::Object)
{
    ORVANE_FIELD(received, kOrvaneFieldPublic);
    ORVANE_METHOD("Set", &ReceivedFlag::Set, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Networking::PlayerConnection::PlayerConnection, kNamespace, "PlayerConnection", kCoreModule, VorelEngine::ScriptableObject)
{
    using Self = VorelEngine::Networking::PlayerConnection::PlayerConnection;
    ORVANE_FIELD(m_Events, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ConnectedPlayers, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IsInitialized, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Instance, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_instance", &Self::get_instance, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateInstance", &Self::CreateInstance, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isConnected", &Self::get_isConnected, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &Self::OnEnable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Register", &Self::Register, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Unregister", &Self::Unregister, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RegisterConnection", &Self::RegisterConnection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RegisterDisconnection", &Self::RegisterDisconnection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Send", &Self::Send, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BlockUntilRecvMsg", &Self::BlockUntilRecvMsg, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DisconnectAll", &Self::DisconnectAll, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MessageCallbackInternal", &Self::MessageCallbackInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ConnectedCallbackInternal", &Self::ConnectedCallbackInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DisconnectedCallback", &Self::DisconnectedCallback, kOrvaneStatic, kOrvaneNotVirtual);
}
