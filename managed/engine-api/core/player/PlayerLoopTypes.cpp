#include "managed/engine-api/core/player/PlayerLoopTypes.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

// Steps are nested in their phase class, so they carry no namespace of their own.
#define VOREL_REGISTER_PLAYER_LOOP_STEP(Phase, Step)                                                                        \
    ORVANE_CLASS(VorelEngine::Experimental::PlayerLoop::Phase::Step, "", #Step, kCoreModule, System::Object)              \
    {                                                                                                                       \
        ORVANE_NESTED_IN(VorelEngine::Experimental::PlayerLoop::Phase);                                                    \
        ORVANE_CLASS_FLAGS(kOrvaneClassSealed);                                                                             \
    }
#define VOREL_REGISTER_PLAYER_LOOP_PHASE(Phase, Steps)                                                                      \
    ORVANE_CLASS(VorelEngine::Experimental::PlayerLoop::Phase, "VorelEngine.Experimental.PlayerLoop", #Phase, kCoreModule, \
        System::Object)                                                                                                     \
    {                                                                                                                       \
        ORVANE_CLASS_FLAGS(kOrvaneClassSealed);                                                                             \
    }                                                                                                                       \
    Steps(VOREL_REGISTER_PLAYER_LOOP_STEP)

VOREL_PLAYER_LOOP_PHASES(VOREL_REGISTER_PLAYER_LOOP_PHASE)

ORVANE_CLASS(VorelEngine::Experimental::LowLevel::PlayerLoopSystemInternal, "VorelEngine.Experimental.LowLevel", "PlayerLoopSystemInternal",
    kCoreModule, System::Object)
{
}
