#pragma once

#include <cstdint>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3f.h"

// The wind state of one SpeedTree tree: numbered parameters that come with the tree asset, a
// strength and direction that ease towards targets, gusts, and the fifteen vectors its shaders
// read, in the order of the "_ST_Wind..." names. One pool block each; main thread only.
class TreeWind
{
public:
    enum
    {
        kParameterCount = 321,  // p0 .. p320
        kCurveSamples = 10,
        kPhaseCount = 10,
        kOutputCount = 15,
    };

    // Output vectors.
    enum Output
    {
        kWindVector = 0, kWindGlobal, kWindBranch, kWindBranchTwitch, kWindBranchWhip, kWindBranchAnchor,
        kWindBranchAdherences, kWindTurbulences, kWindLeaf1Ripple, kWindLeaf1Tumble, kWindLeaf1Twitch,
        kWindLeaf2Ripple, kWindLeaf2Tumble, kWindLeaf2Twitch, kWindFrondRipple,
    };

    TreeWind();

    // The curve starting at parameter first, sampled at strength (0 to 1).
    float SampleCurve(int32_t first, float strength) const;

    // New targets: direction d (unit) and magnitude m; transitions start at the last update time.
    void SetDirectionAndStrength(const Vector3f& direction, float magnitude);
    void UpdateGust(double now, double deltaTime);
    // Moves the state to time (the first call uses a step of 0) and fills the outputs; a
    // disabled wind writes the neutral outputs.
    void Advance(bool enabled, double time);
    // Records the time without moving the state.
    void SetTime(double time) { m_LastTime = time; }

    float parameters[kParameterCount] = {};

    // Gust parameters.
    float gustFrequency = 0.0f;  // percent per update
    float gustStrengthMin = 0.0f;
    float gustStrengthMax = 0.0f;
    float gustDurationMin = 0.0f;
    float gustDurationMax = 0.0f;
    float gustRiseScale = 1.0f;
    float gustFallScale = 1.0f;
    bool gustingEnabled = false;

    Vector3f anchorBase = Vector3f(0.0f, 0.0f, 0.0f);
    float globalScale = 1.0f;
    bool scaleSecondAdherence = false;  // applies the global scale to the adherence's y
    bool scaleThirdAdherence = false;   // and to its z

    float outputs[kOutputCount][4] = {};

    // State, readable for inspection.
    float GetStrength() const { return m_Strength; }
    const Vector3f& GetDirection() const { return m_Direction; }
    const Vector3f& GetTargetDirection() const { return m_DirectionTarget; }
    float GetTargetStrength() const { return m_StrengthTarget; }
    float GetGust() const { return m_Gust; }
    float GetPhase(int32_t index) const { return m_Phases[index]; }
    float GetDriftX() const { return m_DriftX; }
    float GetDriftY() const { return m_DriftY; }
    double GetLastTime() const { return m_LastTime; }

private:
    void AdvanceDirection(double time);
    void AdvanceStrength(double time);
    void WriteOutputs(float strength);
    void WriteNeutralOutputs();
    void Write(Output output, float x, float y, float z, float w);
    float RandomBetween(float a, float b) { return a + m_Random.GetFloat() * (b - a); }

    float m_Strength = 0.0f;
    Vector3f m_Direction = Vector3f(1.0f, 0.0f, 0.0f);
    double m_LastTime = -1.0;  // -1 before the first update

    float m_Gust = 0.0f;
    float m_GustTarget = 0.0f;
    float m_GustStartValue = 0.0f;
    double m_GustStartTime = 0.0;
    double m_GustRiseEnd = 0.0;
    double m_GustHoldEnd = 0.0;
    double m_GustFallEnd = 0.0;

    float m_StrengthStart = 0.0f;
    float m_StrengthTarget = 0.0f;
    double m_StrengthStartTime = 0.0;
    double m_StrengthEndTime = 0.0;

    Vector3f m_DirectionStart = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_DirectionMiddle = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_DirectionTarget = Vector3f(1.0f, 0.0f, 0.0f);
    double m_DirectionStartTime = 0.0;
    double m_DirectionEndTime = 0.0;

    float m_DriftX = 0.0f;
    float m_DriftY = 0.0f;
    float m_PhaseIncrements[kPhaseCount] = {};
    float m_Phases[kPhaseCount] = {};

    RandomState m_Random;
};

// The pool block of one wind.
constexpr uint32_t kTreeWindBlockSize = 1904;
static_assert(sizeof(TreeWind) <= kTreeWindBlockSize, "a tree wind fits its pool block");
