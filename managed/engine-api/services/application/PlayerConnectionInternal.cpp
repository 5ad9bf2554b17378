/*
 * Gives scripts a static message channel to the development connection by forwarding each call to
 * an engine function. Every wrapper hands its own static pointer and the full managed signature to
 * OrvaneInternalCall, then calls what comes back. Message ids arrive as GUIDs but cross into the
 * engine as text, through one shared helper. The registration block at the end exposes the
 * wrappers to managed code as static methods.
 */
#include "managed/engine-api/services/application/PlayerConnectionInternal.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// One pointer per engine function, null at start. Each pointer's C++ parameters must agree with
// the signature text used beside it, since the call is made through the pointer's type.
void (*s_SendMessage)(OrvaneString*, OrvaneArrayOf<uint8_t>*, int32_t) = nullptr;
void (*s_RegisterInternal)(OrvaneString*) = nullptr;
void (*s_UnregisterInternal)(OrvaneString*) = nullptr;
void (*s_PollInternal)() = nullptr;
void (*s_Initialize)() = nullptr;
bool (*s_IsConnected)() = nullptr;
void (*s_DisconnectAll)() = nullptr;

// Message ids travel as their 32 hexadecimal digits.
OrvaneString* MessageIdText(System::Guid messageId) { return messageId.ToStringFormat(OrvaneNewString("N")); }
}

namespace VorelEngine
{
void PlayerConnectionInternal::SendMessage(System::Guid messageId, OrvaneArrayOf<uint8_t>* data, int32_t playerId)
{
    // Tested before the id becomes text, because as text the empty GUID is just 32 zeros and looks
    // like any other id.
    if (messageId.Equals(System::Guid::Empty))
        OrvaneRaiseArgument("Cannot send message with an empty message id.");
    OrvaneInternalCall(s_SendMessage, "VorelEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)")(
        MessageIdText(messageId), data, playerId);
}

void PlayerConnectionInternal::Register(System::Guid messageId)
{
    // The engine side is named RegisterInternal and takes a string, while scripts see Register
    // with a GUID. Unregister converts its id the same way, so both calls give the engine
    // identical text for the same GUID.
    OrvaneInternalCall(s_RegisterInternal, "VorelEngine.PlayerConnectionInternal::RegisterInternal(System.String)")(MessageIdText(messageId));
}

void PlayerConnectionInternal::Unregister(System::Guid messageId)
{
    OrvaneInternalCall(s_UnregisterInternal, "VorelEngine.PlayerConnectionInternal::UnregisterInternal(System.String)")(MessageIdText(messageId));
}

void PlayerConnectionInternal::Poll() { OrvaneInternalCall(s_PollInternal, "VorelEngine.PlayerConnectionInternal::PollInternal()")(); }
void PlayerConnectionInternal::Initialize() { OrvaneInternalCall(s_Initialize, "VorelEngine.PlayerConnectionInternal::Initialize()")(); }
bool PlayerConnectionInternal::IsConnected() { return OrvaneInternalCall(s_IsConnected, "VorelEngine.PlayerConnectionInternal::IsConnected()")(); }
void PlayerConnectionInternal::DisconnectAll() { OrvaneInternalCall(s_DisconnectAll, "VorelEngine.PlayerConnectionInternal::DisconnectAll()")(); }
}

// The names below are the ones managed code looks up, so they follow the wrappers and not the
// engine's Internal names.
ORVANE_CLASS(VorelEngine::PlayerConnectionInternal, "VorelEngine", "PlayerConnectionInternal", kCoreModule, System::Object)
{
    ORVANE_METHOD("SendMessage", &VorelEngine::PlayerConnectionInternal::SendMessage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Register", &VorelEngine::PlayerConnectionInternal::Register, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Unregister", &VorelEngine::PlayerConnectionInternal::Unregister, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Poll", &VorelEngine::PlayerConnectionInternal::Poll, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Initialize", &VorelEngine::PlayerConnectionInternal::Initialize, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsConnected", &VorelEngine::PlayerConnectionInternal::IsConnected, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DisconnectAll", &VorelEngine::PlayerConnectionInternal::DisconnectAll, kOrvaneStatic, kOrvaneNotVirtual);
}
