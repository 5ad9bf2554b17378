#pragma once
// What the game's script components share: the image they live in, the null-reference rule of
// generated code, and waits for routines.
#include <initializer_list>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/game/GameLiterals.h"

namespace Game
{
constexpr const char* kGameImage = "Assembly-CSharp.dll";

// A member reached through a reference that is not there raises the runtime's null-reference
// error, as generated code does; the engine catches it at its call, logs it and goes on. Only a
// plain null fails here: a destroyed engine object fails at the engine's own call.
template<class T>
inline T* Need(T* reference)
{
    if (reference == nullptr)
        OrvaneRaiseNullReference();
    return reference;
}

// Runs one step of a longer operation; a managed error in it (a missing object, a bad index) is
// logged against the context as the engine logs a failed message, and only that step ends.
template<class Step>
inline void RunLogged(VorelEngine::Object* context, Step&& step)
{
    OrvaneObject* error = nullptr;
    if (!OrvaneCatchManaged(&error, step))
        VorelEngine::Debug::LogExceptionContext(static_cast<System::Exception*>(error), context);
}

// The engine-object truth test.
inline bool Alive(VorelEngine::Object* object)
{
    return VorelEngine::Object::op_Implicit(object);
}

// Shows or hides a scene object; a missing one is a null reference.
inline void Show(VorelEngine::GameObject* object)
{
    Need(object)->SetActive(true);
}

inline void Hide(VorelEngine::GameObject* object)
{
    Need(object)->SetActive(false);
}

// Whether the object's tag is the literal's text, or any of the literals'; a missing object is a
// null reference.
inline bool HasTag(VorelEngine::GameObject* object, GameLiteral tag)
{
    return System::String_Equals(Need(object)->get_tag(), GameText(tag));
}

inline bool HasAnyTag(VorelEngine::GameObject* object, std::initializer_list<GameLiteral> tags)
{
    for (GameLiteral tag : tags)
    {
        if (HasTag(object, tag))
            return true;
    }
    return false;
}

inline VorelEngine::WaitForSeconds* Seconds(float seconds)
{
    VorelEngine::WaitForSeconds* wait = OrvaneNew<VorelEngine::WaitForSeconds>();
    wait->ctor(seconds);
    return wait;
}

// The wait that a routine yields to resume on the next frame.
inline VorelEngine::WaitForSeconds* NextFrame()
{
    return Seconds(0.0001f);
}
}
