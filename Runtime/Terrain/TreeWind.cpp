/*
 * Simulates the wind on a tree and turns it into shader vectors. SetDirectionAndStrength only
 * records targets and transition times; Advance then moves gust, direction and strength forward,
 * integrates the phases and writes the outputs. Everything is tuned by one flat parameter array
 * that mixes single values with curves sampled by strength. Transitions start at the time of the
 * latest Advance, so that call must be made regularly with a time that does not run backwards.
 */
#include "Runtime/Terrain/TreeWind.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/FloatMath.h"

namespace
{
// Components each output vector writes (x, y, z, w bits 0-3); the others keep their values.
constexpr uint8_t kWrittenComponents[TreeWind::kOutputCount] = {
    0xF, 0xF, 0xF, 0xF, 0x3, 0xF, 0x7, 0x3, 0x7, 0xF, 0x7, 0x7, 0xF, 0x7, 0xF,
};
// Ratio in WriteOutputs answers 0 for divisors below this, negative ones included, instead of a
// huge quotient.
constexpr float kSmallestDivisor = 1.0f / 8388608.0f;  // 2^-23

// Expects u in 0 to 1 and maps 0, 0.5 and 1 to themselves, with no slope at either end, so a
// transition starts and stops gently.
float SmoothStep(float u)
{
    return u * u * (3.0f - 2.0f * u);
}

// An S-curve that does not quite reach its ends: u = 0 gives about 0.0025, 0.5 gives 0.5 and 1
// gives about 0.9975.
float Logistic(float u)
{
    return 1.0f / (1.0f + std::exp(-(12.0f * u - 6.0f)));
}

// Elapsed fraction of [start, end]; empty when the interval has no length.
float Fraction(double now, double start, double end, float empty)
{
    // The negated test also sends NaN times to the empty value and keeps the division below from a
    // zero length.
    if (!(end > start))
        return empty;
    // Subtracted and divided as double, so that short intervals stay exact even when the running
    // time is large; only the fraction is narrowed.
    return Clamp01(static_cast<float>((now - start) / (end - start)));
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}
}

TreeWind::TreeWind()
{
    // A fixed seed gives each instance the same random sequence, so equal calls produce equal
    // gusts.
    m_Random.SetSeed(0);
}

float TreeWind::SampleCurve(int32_t first, float strength) const
{
    const float x = 9.0f * strength;
    const int32_t whole = static_cast<int32_t>(std::floor(x));
    if (whole >= kCurveSamples - 1)
        return parameters[first + kCurveSamples - 1];
    if (whole < 0)
        return parameters[first];
    const float f = x - static_cast<float>(whole);
    return (1.0f - f) * parameters[first + whole] + f * parameters[first + whole + 1];
}

// An unchanged target does not restart its transition, so repeated calls with the same values are
// harmless to the motion. A new target starts from the current blended value, which avoids a jump
// in the middle of a transition.
void TreeWind::SetDirectionAndStrength(const Vector3f& direction, float magnitude)
{
    const double now = m_LastTime;
    const float directionDuration = parameters[1];
    const float strengthDuration = parameters[0];
    if (direction != m_DirectionTarget)
    {
        m_DirectionStart = m_Direction;
        m_DirectionTarget = direction;
        m_DirectionMiddle = NormalizeOrZero(m_DirectionStart + direction);
        // For unit vectors e is 0 for the same direction, 0.5 at a right angle and 1 for the
        // opposite one. The turn then takes 0.5, 0.75 or 1 times the duration.
        const float e = 1.0f - (Dot(m_DirectionStart, direction) + 1.0f) * 0.5f;
        m_DirectionStartTime = now;
        m_DirectionEndTime = now + directionDuration * e + 0.5f * directionDuration * (1.0f - e);
    }
    if (magnitude != m_StrengthTarget)
    {
        m_StrengthStart = m_Strength;
        m_StrengthTarget = magnitude;
        const float f = std::fabs(magnitude - m_Strength);
        m_StrengthStartTime = now;
        m_StrengthEndTime = now + strengthDuration * f + 0.5f * strengthDuration * (1.0f - f);
    }
}

// A gust rises to its target, holds and falls, as set by three end times. While gusting is
// disabled nothing here changes, m_Gust included.
void TreeWind::UpdateGust(double now, double deltaTime)
{
    if (!gustingEnabled)
        return;
    // A new gust may begin after the fall or during the hold, but not while the value is rising or
    // falling.
    const bool idle = now > m_GustFallEnd || (now < m_GustHoldEnd && now > m_GustRiseEnd);
    if (idle)
    {
        const float r = m_Random.GetFloat();
        // A positive deltaTime cancels out, leaving gustFrequency as a percentage per idle update:
        // 5 passes when r is above 0.95. With deltaTime 0 both sides are 0 and no gust starts.
        if (deltaTime * (1.0f - r) < gustFrequency * deltaTime * 0.01)
        {
            m_GustStartTime = now;
            m_GustStartValue = m_Gust;
            // Capped so that gust and current strength together do not exceed 1.
            m_GustTarget = std::min(RandomBetween(gustStrengthMin, gustStrengthMax), 1.0f - m_Strength);
            const float difference = std::fabs(m_GustTarget - m_Strength);
            // Larger changes take longer. With parameters[0] = 2 and a difference of 0.4, t is 0.8
            // + 0.6 = 1.4, so the rise lasts 1.4 to 2.8 and the fall 2.8 to 4.2 before scaling.
            const float t = parameters[0] * difference + 0.5f * parameters[0] * (1.0f - difference);
            const float riseScale = m_GustTarget > m_Gust ? gustRiseScale : gustFallScale;
            m_GustRiseEnd = now + riseScale * RandomBetween(t, 2.0f * t);
            m_GustHoldEnd = m_GustRiseEnd + RandomBetween(gustDurationMin, gustDurationMax);
            m_GustFallEnd = m_GustHoldEnd + gustFallScale * RandomBetween(2.0f * t, 3.0f * t);
        }
    }
    if (now < m_GustRiseEnd)
    {
        const float u = Fraction(now, m_GustStartTime, m_GustRiseEnd, 1.0f);
        m_Gust = m_GustStartValue + (m_GustTarget - m_GustStartValue) * Logistic(u);
    }
    else if (now > m_GustHoldEnd && m_GustFallEnd > m_GustHoldEnd && m_GustFallEnd > 0.0)
    {
        const float u = Fraction(now, m_GustHoldEnd, m_GustFallEnd, 1.0f);
        // This branch also runs after the fall has ended; u stays 1 and leaves about 0.1 percent
        // of the target. During the hold neither branch runs and m_Gust keeps its value.
        m_Gust = m_GustTarget - m_GustTarget * (0.5f * u + 0.5f * Logistic(u));
    }
    m_Gust = Clamp01(m_Gust);
}

void TreeWind::AdvanceDirection(double time)
{
    const float u = Fraction(time, m_DirectionStartTime, m_DirectionEndTime, 1.0f);
    const float eased = 0.5f * u + 0.5f * SmoothStep(u);
    // Goes through the normalized middle direction in two halves: eased 0.25 is halfway from start
    // to middle, 0.75 halfway from middle to target.
    const Vector3f blended = eased < 0.5f ? Lerp(m_DirectionStart, m_DirectionMiddle, eased * 2.0f) : Lerp(m_DirectionMiddle, m_DirectionTarget, (eased - 0.5f) * 2.0f);
    m_Direction = NormalizeOrZero(blended);
}

void TreeWind::AdvanceStrength(double time)
{
    // A transition without length is complete at once, as for the direction.
    const float u = Fraction(time, m_StrengthStartTime, m_StrengthEndTime, 1.0f);
    m_Strength = m_StrengthStart + (m_StrengthTarget - m_StrengthStart) * SmoothStep(u);
}

// The order matters: the gust is limited by the strength of the previous update, and the phases
// need the new strength. The first call has no earlier time and uses a step of 0. The time is
// stored even when disabled, so enabling the wind again does not integrate the whole pause.
void TreeWind::Advance(bool enabled, double time)
{
    const double deltaTime = m_LastTime < 0.0 ? 0.0 : time - m_LastTime;
    m_LastTime = time;
    if (!enabled)
    {
        WriteNeutralOutputs();
        return;
    }
    UpdateGust(time, deltaTime);
    AdvanceDirection(time);
    AdvanceStrength(time);
    const float strength = Clamp01(m_Gust + m_Strength);
    const float dt = static_cast<float>(deltaTime);
    m_DriftX += dt * parameters[320] * m_Direction.x * strength;
    m_DriftY += dt * parameters[320] * m_Direction.y * strength;
    for (int32_t k = 0; k < kPhaseCount; ++k)
    {
        // The curve gives a speed, not a position. Adding up the steps lets the strength change
        // without a jump in the phase.
        m_PhaseIncrements[k] = dt * SampleCurve(4 + kCurveSamples * k, strength);
        m_Phases[k] += m_PhaseIncrements[k];
    }
    WriteOutputs(strength);
}

// Stores only the components in the output's mask: 0x3 takes x and y, so zeros passed for z and w
// are dropped.
void TreeWind::Write(Output output, float x, float y, float z, float w)
{
    const float values[4] = { x, y, z, w };
    for (int component = 0; component < 4; ++component)
    {
        if (kWrittenComponents[output] & (1u << component))
            outputs[output][component] = values[component];
    }
}

// Describes still air: phases and amplitudes are 0, while the direction stays a unit vector and
// some components are set to 1.
void TreeWind::WriteNeutralOutputs()
{
    for (int32_t output = 0; output < kOutputCount; ++output)
        Write(static_cast<Output>(output), 0.0f, 0.0f, 0.0f, 0.0f);
    Write(kWindVector, 1.0f, 0.0f, 0.0f, 0.0f);
    Write(kWindGlobal, 0.0f, 0.0f, 1.0f, 1.0f);
    outputs[kWindLeaf1Ripple][2] = 1.0f;
    outputs[kWindLeaf2Ripple][2] = 1.0f;
    outputs[kWindFrondRipple][3] = 1.0f;
}

void TreeWind::WriteOutputs(float a)
{
    const float* p = parameters;
    auto S = [this, a](int32_t first) { return SampleCurve(first, a); };
    // S(54) and S(84) used as divisors are the speed curves of phases 5 and 8, since 54 = 4 + 10 *
    // 5 and 84 = 4 + 10 * 8. Those phases go into the same two twitch vectors.
    auto Ratio = [](float numerator, float divisor) { return divisor < kSmallestDivisor ? 0.0f : 10.0f * numerator / divisor; };

    Write(kWindVector, m_Direction.x, m_Direction.y, m_Direction.z, a);
    Write(kWindGlobal, m_Phases[0], S(106), p[104] == 0.0f ? 1.0f : 1.0f / p[104], p[105]);
    Write(kWindBranch, m_Phases[1], S(126), m_Phases[2], S(159));
    Write(kWindBranchTwitch, p[157], p[158], p[190], p[191]);
    Write(kWindBranchWhip, S(146), S(179), 0.0f, 0.0f);
    // The wind direction is tilted by p[2] along y, normalized and scaled before it is added to
    // the base. The sum is then sent as a unit direction in x, y, z and its length in w.
    const Vector3f anchor = anchorBase + NormalizeOrZero(m_Direction + Vector3f(0.0f, p[2], 0.0f)) * (globalScale * p[3]);
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorDirection = NormalizeOrZero(anchor);
    Write(kWindBranchAnchor, anchorDirection.x, anchorDirection.y, anchorDirection.z, anchorLength);
    Write(kWindBranchAdherences, S(116), S(136) * (scaleSecondAdherence ? globalScale : 1.0f), S(169) * (scaleThirdAdherence ? globalScale : 1.0f), 0.0f);
    Write(kWindTurbulences, p[156], p[189], 0.0f, 0.0f);
    Write(kWindLeaf1Ripple, m_Phases[3], S(192), p[247], 0.0f);
    Write(kWindLeaf1Tumble, m_Phases[4], S(202), S(212), S(222));
    Write(kWindLeaf1Twitch, S(232), Ratio(p[242], S(54)), m_Phases[5], 0.0f);
    Write(kWindLeaf2Ripple, m_Phases[6], S(248), p[303], 0.0f);
    Write(kWindLeaf2Tumble, m_Phases[7], S(258), S(268), S(278));
    Write(kWindLeaf2Twitch, S(288), Ratio(p[298], S(84)), m_Phases[8], 0.0f);
    Write(kWindFrondRipple, m_Phases[9], S(304), p[314], p[315]);
}
