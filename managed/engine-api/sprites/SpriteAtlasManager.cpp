/*
 * Carries atlas requests from the engine to managed listeners and the atlases they find back
 * again. RequestAtlas gives listeners the tag and a delegate bound to Register; a listener that
 * has the atlas invokes it, and Register passes the atlas on by internal call. PostRegisteredAtlas
 * then tells the listeners of atlasRegistered. The static delegates are the shared state, and the
 * registrations at the end also cover the closed generic delegate types that the events use.
 */
#include "managed/engine-api/sprites/SpriteAtlasManager.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::U2D::SpriteAtlas;
using VorelEngine::U2D::SpriteAtlasManager;

void (*s_Register)(SpriteAtlas*) = nullptr;
}

namespace VorelEngine::U2D
{
SpriteAtlasManager::AtlasRequest* SpriteAtlasManager::atlasRequested = nullptr;
SpriteAtlasManager::AtlasCallback* SpriteAtlasManager::atlasRegistered = nullptr;
SpriteAtlasManager::AtlasCallback* SpriteAtlasManager::s_RegisterCallback = nullptr;

// Clears both events, so it has to run before anyone subscribes; a later run would drop the
// listeners. The cached register callback is left alone.
void SpriteAtlasManager::cctor()
{
    atlasRequested = nullptr;
    atlasRegistered = nullptr;
}

// Combining keeps duplicates: a listener added twice is called twice, and one removal takes away
// one of the two entries.
void SpriteAtlasManager::add_atlasRegistered(AtlasCallback* value) { OrvaneEventExchange(atlasRegistered, value, &OrvaneDelegateCombine); }
void SpriteAtlasManager::remove_atlasRegistered(AtlasCallback* value) { OrvaneEventExchange(atlasRegistered, value, &OrvaneDelegateRemove); }

bool SpriteAtlasManager::RequestAtlas(OrvaneString* tag)
{
    // Read once into a local, so the null test and the call below use the same delegate even if
    // the event changes in between.
    AtlasRequest* listeners = atlasRequested;
    if (listeners == nullptr)
        return false;
    // Made after the listener test, so an unheard request allocates nothing. Later requests reuse
    // it: "ui" and then "world" hand out the same delegate.
    if (s_RegisterCallback == nullptr)
        s_RegisterCallback = OrvaneNewDelegate<AtlasCallback>(nullptr, &SpriteAtlasManager::Register);
    listeners->Invoke(tag, s_RegisterCallback);
    // Says that listeners were told, not that one of them found the atlas. An exception raised by
    // a listener leaves before this point.
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(SpriteAtlas* spriteAtlas)
{
    if (AtlasCallback* listeners = atlasRegistered)
        listeners->Invoke(spriteAtlas);
}

void SpriteAtlasManager::Register(SpriteAtlas* spriteAtlas)
{
    OrvaneInternalCall(s_Register, "VorelEngine.U2D.SpriteAtlasManager::Register(VorelEngine.U2D.SpriteAtlas)")(spriteAtlas);
}
}

using AtlasCallback = SpriteAtlasManager::AtlasCallback;
using AtlasRequest = SpriteAtlasManager::AtlasRequest;

// Registered under the generic type's own namespace and mscorlib.dll, not under the core module
// that uses it.
ORVANE_CLASS(AtlasCallback, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, SpriteAtlas*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &AtlasCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(AtlasRequest, "System", "Action`2", "mscorlib.dll", System::MulticastDelegate)
{
    // The arguments follow the generic parameters in order: the tag fills the first, the callback
    // the second.
    ORVANE_INFLATED_FROM(System::Action2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, OrvaneString*, AtlasCallback*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &AtlasRequest::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(SpriteAtlasManager::RequestAtlasCallback, "", "RequestAtlasCallback", kCoreModule, System::MulticastDelegate)
{
    // The namespace above is empty because a nested type is identified through its declaring
    // class.
    ORVANE_NESTED_IN(SpriteAtlasManager);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &SpriteAtlasManager::RequestAtlasCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &SpriteAtlasManager::RequestAtlasCallback::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &SpriteAtlasManager::RequestAtlasCallback::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(SpriteAtlasManager, "VorelEngine.U2D", "SpriteAtlasManager", kCoreModule, System::Object)
{
    // Abstract and sealed together are how metadata expresses a static class.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(atlasRequested, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(atlasRegistered, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_RegisterCallback, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&SpriteAtlasManager::cctor);
    ORVANE_METHOD("add_atlasRegistered", &SpriteAtlasManager::add_atlasRegistered, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_atlasRegistered", &SpriteAtlasManager::remove_atlasRegistered, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RequestAtlas", &SpriteAtlasManager::RequestAtlas, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PostRegisteredAtlas", &SpriteAtlasManager::PostRegisteredAtlas, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Register", &SpriteAtlasManager::Register, kOrvaneStatic, kOrvaneNotVirtual);
}
