#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// One clock of the time manager.
struct TimeClock
{
    double time;               // game time in seconds, scaled by the time scale
    double previousTime;       // time before its last advance
    double unscaledTime;       // real seconds since start-up matching this clock's time
    float deltaTime;           // last advance of time
    float unscaledDeltaTime;   // last advance of unscaled time
    float smoothDeltaTime;     // exponentially smoothed delta time
    float smoothingWeight;     // warm-up weight of the smoothing, from 0 towards 1
    float inverseDeltaTime;    // 1 / delta time, or 1 when delta time is at most 0.00001
};

// The engine's single source of game time. The player loop advances the frame clock once per
// frame and repeats its fixed-step phase while StepFixedTime answers true; during a fixed step
// the fixed clock is the active one every reader sees. Main thread only.
class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
    // Stored: "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale" and "Maximum Particle
    // Timestep", four floats.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TimeManager(MemLabelId label);

    void AwakeFromLoad(int32_t mode) override;
    // Clamps the settings; values that are not finite first take their defaults.
    void CheckConsistency() override;
    void Reset() override;

    // The per-frame advance of the frame clock.
    void Update();
    // Runs one fixed step and answers true, or restores the frame clock and answers false.
    bool StepFixedTime();
    bool IsFixedStepPending() const;
    double GetRealtimeSinceStartup() const;
    void Restart(bool playing);
    void OnSceneLoaded();
    void OnPauseChanged(bool paused);

    double GetTime() const { return m_ActiveClock.time; }
    float GetDeltaTime() const { return m_ActiveClock.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveClock.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveClock.unscaledDeltaTime; }
    float GetInverseDeltaTime() const { return m_ActiveClock.inverseDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveClock.smoothDeltaTime; }
    double GetFrameTime() const { return m_FrameClock.time; }
    float GetFrameUnscaledDeltaTime() const { return m_FrameClock.unscaledDeltaTime; }
    double GetFixedTime() const { return m_FixedClock.time; }
    float GetFixedDeltaTime() const { return m_FixedClock.deltaTime; }
    float GetFixedUnscaledDeltaTime() const { return m_FixedClock.unscaledDeltaTime; }
    double GetFixedUnscaledTime() const { return m_FixedClock.unscaledTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetFrameSerial() const { return m_FrameSerial; }
    double GetTimeSinceSceneLoad() const { return m_ActiveClock.time + m_SceneLoadOffset; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleTimestep() const { return m_MaximumParticleTimestep; }
    bool IsInFixedStep() const { return m_InFixedStep; }

    // The stored settings, as loading would set them; CheckConsistency is not run.
    void SetFixedDeltaTime(float seconds) { m_FixedClock.deltaTime = seconds; }
    void SetMaximumDeltaTime(float seconds) { m_MaximumTimestep = seconds; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    void SetMaximumParticleTimestep(float seconds) { m_MaximumParticleTimestep = seconds; }

private:
    double ChooseAdvancedTime(double now);
    void CommitFrameTime(double now, double newTime);

    TimeClock m_FixedClock;     // its delta time is the stored fixed timestep
    TimeClock m_FrameClock;
    TimeClock m_ActiveClock;    // the frame clock, or the fixed clock during a fixed step
    bool m_SkipNextUpdate;      // the next update leaves game time where it is
    bool m_FirstFrame;          // the next advancing update takes a nominal step
    bool m_FirstFixedStep;      // the next fixed step does not advance fixed time
    int32_t m_FrameCount;
    int32_t m_FrameSerial;      // advances and resets with the frame count
    int32_t m_CaptureFrameRate; // when positive, each update advances exactly 1 / rate
    double m_ZeroTime;          // clock reading at which game time would have been 0
    double m_StartupTime;       // clock reading at the last restart
    double m_SceneLoadOffset;   // minus the frame time at the last completed scene load
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;
};

// The manager of the manager table; null before the global managers are loaded.
TimeManager* GetTimeManager();

void RegisterTimeManagerType();
