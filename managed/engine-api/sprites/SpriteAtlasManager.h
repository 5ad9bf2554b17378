#pragma once
// Late binding of atlases: the engine asks here, by tag, for atlases it has not got, and tells
// here when one has been registered. Listeners find the atlas and hand it to the callback they
// are given, which registers it with the engine.
#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "managed/engine-api/sprites/SpriteAtlas.h"

namespace VorelEngine::U2D
{
struct SpriteAtlasManager : OrvaneObject
{
    using AtlasCallback = System::Action1<SpriteAtlas*>;
    using AtlasRequest = System::Action2<OrvaneString*, AtlasCallback*>;

    // The request signature as a delegate type of its own; nothing creates one here.
    struct RequestAtlasCallback : System::MulticastDelegate
    {
        void Invoke(OrvaneString* tag, AtlasCallback* action) { OrvaneDelegateInvoke<void>(this, tag, action); }
        System::IAsyncResult* BeginInvoke(OrvaneString* tag, AtlasCallback* action, System::AsyncCallback* callback, OrvaneObject* state)
        {
            return OrvaneDelegateBeginInvoke<void>(this, callback, state, tag, action);
        }
        void EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }
    };

    static AtlasRequest* atlasRequested;       // may be null; only read here
    static AtlasCallback* atlasRegistered;     // may be null
    static AtlasCallback* s_RegisterCallback;  // bound to Register, made on the first listened request

    static void cctor();
    // Lock-free: concurrent subscriptions never lose each other.
    static void add_atlasRegistered(AtlasCallback* value);
    static void remove_atlasRegistered(AtlasCallback* value);

    // Called by the engine for each pending tag: false without listeners; otherwise every
    // listener hears the tag and the registration callback, and the answer is true.
    static bool RequestAtlas(OrvaneString* tag);
    // Called by the engine after it registered an atlas.
    static void PostRegisteredAtlas(SpriteAtlas* spriteAtlas);
    // Hands an atlas to the engine.
    static void Register(SpriteAtlas* spriteAtlas);
};
}
