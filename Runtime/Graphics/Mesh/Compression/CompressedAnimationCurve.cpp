/*
 * Converts a rotation curve to and from its packed form. Compressing turns key times into whole
 * hundredths of a second and stores their differences, packs the rotations, and quantises the
 * slopes in one array that may hold out-slopes behind the in-slopes. Decompressing checks the item
 * counts against each other, then sums the time steps and rebuilds the keys. The slope count alone
 * tells the reader whether out-slopes were stored, so both directions must keep the same array
 * layout.
 */
#include "Runtime/Graphics/Mesh/Compression/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
const int kSlopeBits = 6;
const float kTimeUnitsPerSecond = 100.0f;
const double kSecondsPerTimeUnit = 0.01;

bool HasNaNComponent(const Quaternionf& value)
{
    return std::isnan(value.x) || std::isnan(value.y) || std::isnan(value.z) || std::isnan(value.w);
}

void CopyComponents(const Quaternionf& value, float* destination)
{
    for (int component = 0; component < 4; ++component)
        destination[component] = value[component];
}

Quaternionf ReadComponents(const float* source)
{
    return Quaternionf(source[0], source[1], source[2], source[3]);
}

// Hundredths of a second since `earliest`; times beyond the 32-bit range (or not numbers) are
// held at its ends rather than converted out of range.
uint32_t TimeUnits(float time, float earliest)
{
    const float units = (time - earliest) * kTimeUnitsPerSecond;
    // Written as a negation so that a NaN, for which >= is false, also gives 0.
    if (!(units >= 0.0f))
        return 0;
    if (units >= 4294967296.0f)
        return 0xFFFFFFFFu;
    // The cast drops the fraction, so 0.256 s becomes 25 units.
    return static_cast<uint32_t>(units);
}
}

void CompressedAnimationCurve::CompressQuaternionCurve(const AnimationCurveQuat& curve, const core::string& path)
{
    const dynamic_array<KeyframeQuat>& keys = curve.m_Curve;
    const uint32_t count = static_cast<uint32_t>(keys.size());

    // Starting at 0 keeps the offset of a curve whose first key is late; only negative times move
    // the origin.
    float earliest = 0.0f;
    for (const KeyframeQuat& key : keys)
        earliest = std::min(earliest, key.time);
    dynamic_array<uint32_t> steps(kMemTempAlloc);
    steps.resize_uninitialized(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t units = TimeUnits(keys[i].time, earliest);
        // Keys at 0.25 and 1.0 give units 25 and 100, stored as steps 25 and 75. If a time goes
        // backwards the unsigned difference wraps, and the equally wrapping sum in the decoder
        // undoes it.
        steps[i] = units - previous;
        previous = units;
    }
    m_Times.Pack(steps.data(), count);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(count);
    bool keepsOutSlopes = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i] = keys[i].value;
        keepsOutSlopes = keepsOutSlopes || HasNaNComponent(keys[i].inSlope);
    }
    m_Values.Pack(values.data(), count);

    dynamic_array<float> slopes(kMemTempAlloc);
    // Four floats per key for the in-slopes, then four more per key for the out-slopes when kept:
    // with 3 keys the first out-slope starts at float 12.
    slopes.resize_uninitialized(size_t(count) * (keepsOutSlopes ? 8 : 4));
    for (uint32_t i = 0; i < count; ++i)
    {
        CopyComponents(keys[i].inSlope, &slopes[size_t(i) * 4]);
        if (keepsOutSlopes)
            CopyComponents(keys[i].outSlope, &slopes[(size_t(count) + i) * 4]);
    }
    m_Slopes.Pack(slopes.data(), static_cast<uint32_t>(slopes.size()), kSlopeBits);

    m_PreInfinity = curve.m_PreInfinity;
    m_PostInfinity = curve.m_PostInfinity;
    m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(AnimationCurveQuat& curve, core::string& path) const
{
    // Widened to 64 bits so that 8 * count cannot overflow. A slope count strictly between 4 and 8
    // per key passes the check and is read as in-slopes only.
    const uint64_t count = m_Values.m_NumItems;
    const uint64_t slopeCount = m_Slopes.m_NumItems;
    const bool consistent = m_Times.m_NumItems == count && slopeCount >= 4 * count && slopeCount <= 8 * count
        && m_Times.HoldsItems() && m_Values.HoldsItems() && m_Slopes.HoldsItems();

    // Done before the check, so rejected data still replaces the old keys, wrap modes and path.
    curve.m_Curve.resize_initialized(0);
    curve.m_PreInfinity = m_PreInfinity;
    curve.m_PostInfinity = m_PostInfinity;
    curve.InvalidateCaches();
    path = m_Path;
    if (!consistent)
    {
        LogFormatted(kLogModeError, 0, __LINE__,
            "Compressed rotation curve '%s' is corrupt: %u times, %u values and %u slopes do not match; it is read without keys.",
            m_Path.c_str(), unsigned(m_Times.m_NumItems), unsigned(m_Values.m_NumItems), unsigned(m_Slopes.m_NumItems));
        return false;
    }

    dynamic_array<uint32_t> steps(kMemTempAlloc);
    steps.resize_uninitialized(static_cast<size_t>(count));
    m_Times.Unpack(steps.data());
    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(static_cast<size_t>(count));
    m_Values.Unpack(values.data());
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(static_cast<size_t>(slopeCount));
    m_Slopes.Unpack(slopes.data());

    const bool storesOutSlopes = slopeCount == 8 * count;
    // Weights and weighted mode are not stored, so each key keeps what the KeyframeQuat
    // constructor sets.
    curve.m_Curve.resize_initialized(static_cast<size_t>(count), KeyframeQuat(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)));
    uint32_t units = 0;
    for (size_t i = 0; i < count; ++i)
    {
        KeyframeQuat& key = curve.m_Curve[i];
        units += steps[i];
        key.time = static_cast<float>(static_cast<double>(units) * kSecondsPerTimeUnit);
        key.value = values[i];
        key.inSlope = ReadComponents(&slopes[i * 4]);
        key.outSlope = storesOutSlopes ? ReadComponents(&slopes[(count + i) * 4]) : key.inSlope;
    }
    curve.InvalidateCaches();
    return true;
}

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}

// Transfer is defined here and not in the header, so it has to be instantiated here for other
// files to link.
VOREL_INSTANTIATE_TRANSFERS(CompressedAnimationCurve);
