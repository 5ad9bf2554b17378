/*
 * Runs script frames on a clock that moves only when told to. The constructor holds the uptime,
 * swaps its own time and delayed-call managers into the manager context and settles the clock; the
 * destructor puts the previous ones back. Frame advances the held uptime first, and the script
 * updates and delayed calls that follow all run on that new time.
 */
#include "managed/game/testing/GameFrameClock.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Tools/DataBuilder/GameLiteralTable.h"
#include "Tools/DataBuilder/MetadataWriter.h"

namespace
{
// A player-loop step of a module that installed one (navigation); nothing otherwise.
void RunNativeStep(uint32_t step)
{
    // An empty slot in the step table means there is nothing to run.
    if (PlayerLoopNativeFunction function = GetPlayerLoopStepTable().nativeSteps[step])
        function();
}

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}
}

GameFrameClock::GameFrameClock()
{
    HoldUptime();
    m_PreviousTime = GetManagerFromContext(kTimeManagerSlot);
    m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
    m_Time = Produce<TimeManager>();
    m_Calls = Produce<DelayedCallManager>();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
    m_Time->SetFixedDeltaTime(static_cast<float>(kFrameSeconds));
    // Lets a single long frame of up to one second count in full.
    m_Time->SetMaximumDeltaTime(1.0f);
    m_Time->Restart(true);
    // The first advancing update takes a nominal step; after it every frame is exactly 1/60 s.
    m_Time->Update();
    AdvanceHeldUptime(kFrameSeconds);
    m_Time->Update();
}

GameFrameClock::~GameFrameClock()
{
    // Pending calls are dropped first, and the previous managers are back in the context before
    // these two are destroyed, so the context never points at a dead manager.
    m_Calls->ClearAll();
    SetManagerInContext(kTimeManagerSlot, m_PreviousTime);
    SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
    Object::DestroySingleObject(m_Calls);
    Object::DestroySingleObject(m_Time);
    ReleaseUptime();
}

void GameFrameClock::Frame()
{
    Frame(kFrameSeconds);
}

void GameFrameClock::Frame(double seconds)
{
    AdvanceHeldUptime(seconds);
    m_Time->Update();
    // The fixed step is as long as a normal frame, so a frame of 0.1 s runs about six of them,
    // each followed by its own delayed calls.
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        m_Calls->Update(kDelayedFixedStep);
    }
    RunNativeStep(kPlayerLoopStepAIUpdate);
    GetBehaviourManager().Update();
    m_Calls->Update(kDelayedDynamicStep);
    RunNativeStep(kPlayerLoopStepAIUpdatePostScript);
    GetLateBehaviourManager().Update();
    m_Calls->Update(kDelayedEndOfFrame);
}

double GameFrameClock::Time() const
{
    return m_Time->GetTime();
}

bool LoadGameLiterals(const std::string& dataFolder)
{
    MetadataWriter metadata;
    // Each part runs only if the one before it succeeded, so a table that fails to read is neither
    // written nor loaded.
    return AddGameLiterals(VOREL_GAME_LITERALS_FILE, metadata) && metadata.WriteToDataFolder(dataFolder) && OrvaneLoadMetadata(dataFolder);
}
