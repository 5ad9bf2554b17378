#pragma once
// The development connection's message channel; the engine has no connection, so nothing is ever
// connected and the calls do nothing there.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct PlayerConnectionInternal : OrvaneObject
{
    // ArgumentException for the empty GUID, before the engine is asked.
    static void SendMessage(System::Guid messageId, OrvaneArrayOf<uint8_t>* data, int32_t playerId);
    static void Register(System::Guid messageId);
    static void Unregister(System::Guid messageId);
    static void Poll();
    static void Initialize();
    static bool IsConnected();
    static void DisconnectAll();
};
}
