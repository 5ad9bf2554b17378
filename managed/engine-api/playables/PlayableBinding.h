#pragma once
// What a playable output binds to, and the shared statics assets answer by default.
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/playables/Playable.h"

namespace VorelEngine
{
struct Object;
}

namespace VorelEngine::Playables
{
struct PlayableBinding
{
    // Makes the output of a binding in a graph.
    struct CreateOutputMethod : System::MulticastDelegate
    {
        // Every delegate of the chain runs, earliest first; the last one's output is the answer.
        PlayableOutput Invoke(PlayableGraph graph, OrvaneString* name) { return OrvaneDelegateInvoke<PlayableOutput>(this, graph, name); }
        System::IAsyncResult* BeginInvoke(PlayableGraph graph, OrvaneString* name, System::AsyncCallback* callback, OrvaneObject* state)
        {
            return OrvaneDelegateBeginInvoke<PlayableOutput>(this, callback, state, graph, name);
        }
        // NullReferenceException when the call left no result.
        PlayableOutput EndInvoke(System::IAsyncResult* result) { return OrvaneDelegateEndInvoke<PlayableOutput>(result); }
    };

    OrvaneString* m_StreamName;
    Object* m_SourceObject;
    System::Type* m_SourceBindingType;
    CreateOutputMethod* m_CreateOutputMethod;

    static OrvaneArrayOf<PlayableBinding>* None;  // shared empty array
    static double DefaultDuration;                // positive infinity
    static void cctor();
};
}
