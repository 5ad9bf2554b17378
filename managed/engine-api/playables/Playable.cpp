/*
 * Holds the shared null playable and null output, and registers the playable value types with the
 * managed runtime. The null values are filled by static constructors rather than by C++
 * initializers, so a reader has to make sure the class is initialized first, as get_Null does. The
 * registered types each wrap a single handle, and their equality is left to that handle's
 * comparison.
 */
#include "managed/engine-api/playables/Playable.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::Playables
{
// Until the static constructors run, these are all zero: a null pointer with version 0. That isn't
// the null handle, whose version is 0xFFFFFFFF, so the two would compare as different.
Playable Playable::m_NullPlayable;
PlayableOutput PlayableOutput::m_NullPlayableOutput;

void Playable::cctor() { m_NullPlayable = Playable { PlayableHandle::get_Null() }; }

Playable Playable::get_Null()
{
    // Runs the static constructor if it is still due; without it an early caller could get the
    // zeroed value instead of the null handle.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Playable>());
    return m_NullPlayable;
}

// No accessor here initializes the class for this value, so C++ code that reads
// m_NullPlayableOutput directly has to do that first.
void PlayableOutput::cctor() { m_NullPlayableOutput = PlayableOutput { PlayableOutputHandle::get_Null() }; }
}

using VorelEngine::Playables::Playable;
using VorelEngine::Playables::PlayableOutput;

ORVANE_CLASS(Playable, "VorelEngine.Playables", "Playable", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_NullPlayable, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&Playable::cctor);
    ORVANE_METHOD(".ctor", &Playable::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Null", &Playable::get_Null, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHandle", &Playable::GetHandle, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered as not virtual, so this typed Equals doesn't take the slot of the Equals that
    // accepts an object.
    ORVANE_METHOD("Equals", static_cast<bool (Playable::*)(Playable)>(&Playable::Equals), kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(PlayableOutput, "VorelEngine.Playables", "PlayableOutput", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_NullPlayableOutput, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&PlayableOutput::cctor);
    ORVANE_METHOD(".ctor", &PlayableOutput::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHandle", &PlayableOutput::GetHandle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", static_cast<bool (PlayableOutput::*)(PlayableOutput)>(&PlayableOutput::Equals), kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Playables::ScriptPlayableOutput, "VorelEngine.Playables", "ScriptPlayableOutput", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetHandle", &VorelEngine::Playables::ScriptPlayableOutput::GetHandle, kOrvaneInstance, kOrvaneNotVirtual);
}

// Registers a type whose only field is m_Handle. The managed name is made from the C++ name, so
// renaming a struct also renames the managed type. It works for playables and outputs alike,
// because the field's type isn't spelled out here.
#define VOREL_REGISTER_RENDERING_PLAYABLE(Name)                                                                          \
    ORVANE_CLASS(VorelEngine::Experimental::Playables::Name, "VorelEngine.Experimental.Playables", #Name, kCoreModule, \
        System::ValueType)                                                                                              \
    {                                                                                                                   \
        ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);                                                                    \
    }
VOREL_REGISTER_RENDERING_PLAYABLE(CameraPlayable)
VOREL_REGISTER_RENDERING_PLAYABLE(MaterialEffectPlayable)
VOREL_REGISTER_RENDERING_PLAYABLE(TextureMixerPlayable)
VOREL_REGISTER_RENDERING_PLAYABLE(TexturePlayableOutput)
