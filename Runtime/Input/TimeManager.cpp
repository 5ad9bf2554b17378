/*
 * Turns platform clock readings into game time and splits that time into fixed steps. Once per
 * frame Update picks the new frame time and commits it; StepFixedTime is then called until it
 * answers false, moving the fixed clock towards the frame clock. Readers see a third clock, a copy
 * of whichever of the two is current, so each change of phase must copy again. Flags set by a
 * restart, scene load or pause change keep the time spent there out of game time.
 */
#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord TimeManager::s_TypeRecord {};

namespace
{
const float kDefaultFixedTimestep = 0.02f;
const float kDefaultMaximumTimestep = 1.0f / 3.0f;
const float kDefaultTimeScale = 1.0f;
const float kDefaultMaximumParticleTimestep = 0.03f;
// The step taken by the first advancing update after a restart, scene load or pause change.
const float kNominalStep = 0.02f;
// Below this an advance counts as none: it takes this step and an inverse delta of 1.
const float kMinimumStep = 0.00001f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
}

TimeManager::TimeManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_FixedClock()
    , m_FrameClock()
    , m_ActiveClock()
    , m_SkipNextUpdate(false)
    , m_FirstFrame(false)
    , m_FirstFixedStep(false)
    , m_FrameCount(0)
    , m_FrameSerial(0)
    , m_CaptureFrameRate(0)
    , m_ZeroTime(0.0)
    , m_StartupTime(0.0)
    , m_SceneLoadOffset(0.0)
    , m_InFixedStep(false)
    , m_TimeScale(kDefaultTimeScale)
    , m_MaximumTimestep(kDefaultMaximumTimestep)
    , m_MaximumParticleTimestep(kDefaultMaximumParticleTimestep)
{
    // Must be set before Restart, which divides by it: 1 / 0.02 gives 50.
    m_FixedClock.deltaTime = kDefaultFixedTimestep;
    Restart(IsPlaying());
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedClock.deltaTime = kDefaultFixedTimestep;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_TimeScale = kDefaultTimeScale;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Corrupt data must not reach the fixed-step loop: a NaN timestep would never end it.
    float fixedTimestep = FiniteOr(m_FixedClock.deltaTime, kDefaultFixedTimestep);
    m_MaximumTimestep = FiniteOr(m_MaximumTimestep, kDefaultMaximumTimestep);
    // The time scale is only made finite; 0 and negative values pass.
    m_TimeScale = FiniteOr(m_TimeScale, kDefaultTimeScale);
    m_MaximumParticleTimestep = FiniteOr(m_MaximumParticleTimestep, kDefaultMaximumParticleTimestep);

    // A NaN would fail both comparisons and slip through, so the values are made finite first. The
    // lower bound also keeps the division in AwakeFromLoad away from zero.
    if (fixedTimestep < kMinimumFixedTimestep)
        fixedTimestep = kMinimumFixedTimestep;
    else if (fixedTimestep > kMaximumFixedTimestep)
        fixedTimestep = kMaximumFixedTimestep;
    m_FixedClock.deltaTime = fixedTimestep;
    // A frame capped at the maximum must have room for one fixed step at normal speed: with a
    // fixed step of 0.05, a maximum of 0.02 is raised to 0.05.
    if (m_MaximumTimestep < fixedTimestep)
        m_MaximumTimestep = fixedTimestep;
    if (m_MaximumParticleTimestep < fixedTimestep)
        m_MaximumParticleTimestep = fixedTimestep;
}

void TimeManager::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Only the step itself is stored, so its derived values are rebuilt after loading.
    m_FixedClock.inverseDeltaTime = 1.0f / m_FixedClock.deltaTime;
    m_FixedClock.smoothDeltaTime = m_FixedClock.deltaTime;
}

void TimeManager::Restart(bool playing)
{
    m_FrameClock.time = 0.0;
    m_FrameClock.previousTime = 0.0;
    m_FrameClock.unscaledTime = 0.0;
    m_FrameClock.deltaTime = playing ? kNominalStep : 0.0f;
    m_FrameClock.unscaledDeltaTime = playing ? kNominalStep : 0.0f;
    m_FrameClock.inverseDeltaTime = playing ? 1.0f / kNominalStep : 0.0f;
    m_FrameClock.smoothDeltaTime = 0.0f;
    m_FrameClock.smoothingWeight = 0.0f;

    m_FixedClock.time = 0.0;
    m_FixedClock.previousTime = 0.0;
    m_FixedClock.unscaledTime = 0.0;
    m_FixedClock.unscaledDeltaTime = m_FixedClock.deltaTime;
    m_FixedClock.inverseDeltaTime = 1.0f / m_FixedClock.deltaTime;

    m_ActiveClock = m_FrameClock;
    m_SkipNextUpdate = true;
    m_FirstFrame = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_FrameSerial = 0;
    m_CaptureFrameRate = 0;
    // Both origins take the same reading, so real and game time start together at 0.
    m_StartupTime = GetSecondsSinceStart();
    m_ZeroTime = m_StartupTime;
    m_SceneLoadOffset = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_FrameSerial;
    const double now = GetSecondsSinceStart();
    const double real = now - m_StartupTime;
    // Real time advances even when game time is held below, and it is neither capped nor scaled.
    m_FrameClock.unscaledDeltaTime = static_cast<float>(real - m_FrameClock.unscaledTime);
    m_FrameClock.unscaledTime = real;

    // Where this flag is set, m_FirstFrame is set too, so after the held update comes a nominal
    // step, and committing it moves the zero point past the time spent loading.
    if (m_CaptureFrameRate <= 0 && m_SkipNextUpdate)
    {
        m_SkipNextUpdate = false;
        return;
    }
    CommitFrameTime(now, ChooseAdvancedTime(now));
}

double TimeManager::ChooseAdvancedTime(double now)
{
    const double time = m_FrameClock.time;
    if (m_CaptureFrameRate > 0)
        return time + (1.0f / static_cast<float>(m_CaptureFrameRate)) * m_TimeScale;
    if (m_FirstFrame)
        return time + m_TimeScale * kNominalStep;

    // Every commit moves the zero point, so elapsed is the real time since the last commit at any
    // time scale. If game time 4 was committed at clock 10, the zero point is 6; at clock 10.05
    // the target is 4.05 and elapsed 0.05, which a scale of 0.5 turns into 4.025.
    const double target = now - m_ZeroTime;
    const double elapsed = target - time;
    // The cap applies before scaling: a 2 second stall with a maximum of 1/3 and a scale of 0.5
    // advances 1/6 second.
    if (elapsed > m_MaximumTimestep)
        return time + m_MaximumTimestep * m_TimeScale;
    if (elapsed < kMinimumStep)
        return time + m_TimeScale * kMinimumStep;
    // At real speed game time follows the platform clock exactly, without drift.
    if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
        return target;
    return time + static_cast<float>(elapsed) * m_TimeScale;
}

void TimeManager::CommitFrameTime(double now, double newTime)
{
    TimeClock& clock = m_FrameClock;
    const float delta = static_cast<float>(newTime - clock.time);
    clock.inverseDeltaTime = delta > kMinimumStep ? 1.0f / delta : 1.0f;

    // The weight runs 0.2, 0.36, 0.488 and on towards 1, so the newest delta counts for 1, then
    // 0.56, then 0.41, settling at 0.2. Early averages are thus not dragged down by the initial 0.
    clock.smoothingWeight = clock.smoothingWeight * 0.8f + 0.2f;
    const float blend = 0.2f / clock.smoothingWeight;
    clock.smoothDeltaTime = delta * blend + (1.0f - blend) * clock.smoothDeltaTime;

    clock.previousTime = clock.time;
    clock.time = newTime;
    clock.deltaTime = delta;
    m_ActiveClock = clock;
    m_ZeroTime = now - newTime;
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        // With the weight back at 0, the next delta replaces the nominal step in the average
        // entirely.
        clock.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    TimeClock& fixed = m_FixedClock;
    const double frameTime = m_FrameClock.time;
    // With a step of 0.02 and a frame time of 0.05, a restarted clock runs steps at 0, 0.02 and
    // 0.04, then stops because 0.06 is too far. The remaining 0.01 carries over to the next frame.
    if (fixed.time + fixed.deltaTime > frameTime && !m_FirstFixedStep)
    {
        m_ActiveClock = m_FrameClock;
        m_InFixedStep = false;
        return false;
    }

    fixed.previousTime = fixed.time;
    if (!m_FirstFixedStep)
        fixed.time += fixed.deltaTime;
    // Maps fixed time back to real time: 0.02 behind the frame at a scale of 0.5 is 0.04 real
    // seconds behind. At scale 0 there is no such mapping, so the old values stay.
    if (m_TimeScale != 0.0f)
    {
        const double unscaled = m_FrameClock.unscaledTime + (fixed.time - frameTime) / m_TimeScale;
        fixed.unscaledDeltaTime = static_cast<float>(unscaled - fixed.unscaledTime);
        fixed.unscaledTime = unscaled;
    }
    m_ActiveClock = fixed;
    m_InFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

bool TimeManager::IsFixedStepPending() const
{
    // The opposite of the stop test in StepFixedTime, without its side effects; the two must
    // change together.
    return m_FixedClock.time + m_FixedClock.deltaTime <= m_FrameClock.time || m_FirstFixedStep;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetSecondsSinceStart() - m_StartupTime;
}

void TimeManager::OnSceneLoaded()
{
    // Added to the active time, this counts from the load: loaded at 12.5, a time of 13 reads as
    // 0.5.
    m_SceneLoadOffset = -m_FrameClock.time;
    m_SkipNextUpdate = true;
    m_FirstFrame = true;
}

void TimeManager::OnPauseChanged(bool)
{
    // Pausing and resuming are treated alike: the next advance is nominal, so the length of the
    // pause never enters game time.
    m_FirstFrame = true;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings hold no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // These names identify the values in stored data, so renaming one would lose existing
    // settings.
    transfer.Transfer(m_FixedClock.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager* GetTimeManager()
{
    // The cast is unchecked and relies on this slot holding a TimeManager; null stays null.
    return static_cast<TimeManager*>(GetManagerFromContext(kTimeManagerSlot));
}

void RegisterTimeManagerType()
{
    RegisterObjectClass<TimeManager>({ "TimeManager", "", "Core", 5, kConcreteClass });
}
