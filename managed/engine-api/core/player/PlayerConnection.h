#pragma once
// The managed front of the development connection between the player and an external tool:
// handlers subscribe to message types identified by GUIDs, messages are sent and awaited, and
// listeners learn when tools connect or disconnect. A hidden scriptable-object singleton keeps the
// subscriptions and drives the engine's connection; the engine delivers through three members it
// calls by name.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::Networking::PlayerConnection
{
struct MessageArguments : OrvaneObject
{
    int32_t playerId;                   // the sender
    OrvaneArrayOf<uint8_t>* data;       // may be null
};

using MessageListener = VorelEngine::Events::EventListener<MessageArguments*>;
using MessageEvent = VorelEngine::Events::VorelEvent<MessageArguments*>;
using ConnectionListener = VorelEngine::Events::EventListener<int32_t>;
using ConnectionEvent = VorelEngine::Events::VorelEvent<int32_t>;

// The handlers of one message type; the record lives while at least one is registered.
struct MessageTypeSubscribers : OrvaneObject
{
    OrvaneString* m_MessageTypeId;      // the GUID's text, parsed back on every read
    int32_t m_SubscriberCount;
    MessageEvent* m_MessageEvent;

    System::Guid get_MessageTypeId() { return System::Guid::Parse(m_MessageTypeId); }
};

using SubscriberList = System::Collections::Generic::List<MessageTypeSubscribers*>;

struct PlayerEditorConnectionEvents : OrvaneObject
{
    SubscriberList* m_Subscribers;
    ConnectionEvent* m_ConnectionEvent;
    ConnectionEvent* m_DisconnectionEvent;

    void ctor();
    // Each record of the id gets the message, in list order; with none an error is logged.
    void InvokeMessageIdSubscribers(System::Guid messageId, OrvaneArrayOf<uint8_t>* data, int32_t playerId);
    MessageEvent* AddAndCreate(System::Guid messageId);
    void UnregisterManagedCallback(System::Guid messageId, MessageListener* callback);
    bool HasSubscribers(System::Guid messageId);
};

struct PlayerConnection : ScriptableObject
{
    PlayerEditorConnectionEvents* m_Events;
    System::Collections::Generic::List<int32_t>* m_ConnectedPlayers;
    bool m_IsInitialized;

    static inline PlayerConnection* s_Instance = nullptr;

    void ctor();
    static PlayerConnection* get_instance();
    static PlayerConnection* CreateInstance();
    bool get_isConnected();
    void OnEnable();

    // ArgumentException for the empty GUID.
    void Register(System::Guid messageId, MessageListener* callback);
    void Unregister(System::Guid messageId, MessageListener* callback);
    // Calls the handler at once with every connected player, in connection order, then keeps it.
    void RegisterConnection(ConnectionListener* callback);
    void RegisterDisconnection(ConnectionListener* callback);
    void Send(System::Guid messageId, OrvaneArrayOf<uint8_t>* data);
    // Polls the connection until a message of the type arrives or the timeout (milliseconds) passes.
    bool BlockUntilRecvMsg(System::Guid messageId, int32_t timeout);
    void DisconnectAll();

    // Called by the engine. A null address with a non-zero size is refused: nothing is copied.
    static void MessageCallbackInternal(void* data, uint64_t size, uint64_t guid, OrvaneString* messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
};
}
