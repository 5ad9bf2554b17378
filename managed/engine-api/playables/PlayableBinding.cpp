/*
 * Sets up the default values that playable assets answer with, and registers the binding type and
 * its delegate. Both statics get their real values in the static constructor, so readers must have
 * the class initialized first.
 */
#include "managed/engine-api/playables/PlayableBinding.h"

#include <limits>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::Playables
{
// Placeholders until cctor runs: a null array and a duration of zero, neither of which is a usable
// default.
OrvaneArrayOf<PlayableBinding>* PlayableBinding::None = nullptr;
double PlayableBinding::DefaultDuration = 0.0;

void PlayableBinding::cctor()
{
    // An array of length 0 has no element to change, so one instance can be handed to every asset.
    None = OrvaneNewArrayOf<PlayableBinding>(0);
    DefaultDuration = std::numeric_limits<double>::infinity();
}
}

using VorelEngine::Playables::PlayableBinding;
using CreateOutputMethod = PlayableBinding::CreateOutputMethod;

ORVANE_CLASS(PlayableBinding, "VorelEngine.Playables", "PlayableBinding", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_StreamName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourceObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourceBindingType, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CreateOutputMethod, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(None, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(DefaultDuration, kOrvaneFieldPublic);
    ORVANE_STATIC_CONSTRUCTOR(&PlayableBinding::cctor);
}

ORVANE_CLASS(CreateOutputMethod, "", "CreateOutputMethod", kCoreModule, System::MulticastDelegate)
{
    // The delegate is registered as its own class, and this is what ties it to its outer type.
    ORVANE_NESTED_IN(PlayableBinding);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &CreateOutputMethod::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &CreateOutputMethod::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &CreateOutputMethod::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
