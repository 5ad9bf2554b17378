/*
 * Builds, flattens and transfers gradients whose colour and alpha keys run on separate times.
 * BuildEvaluationData merges both time lists, removes repeats, sorts what is left and evaluates
 * the gradient at those times, so a single list of packed colours serves both kinds of key.
 * Transfer moves all eight keys whatever the counts say, and a read finishes by raising counts
 * below two.
 */
#include "Runtime/Math/Color/Gradient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Math/Color/GradientEvaluationData.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Also the width of one step of a 16-bit key time, which is how far fixed keys are shifted.
constexpr float kKeyTimeToFraction = 1.0f / 65535.0f;
constexpr int kEvaluationGroupSize = 4;

int UsableKeyCount(uint8_t count)
{
    // The counts are stored bytes and may read as high as 255, while the arrays have eight
    // entries.
    return std::min<int>(count, kGradientMaxKeyCount);
}

// Each time equal to an earlier one is replaced by the current last time; returns the new count.
int RemoveDuplicateTimes(float* times, int count)
{
    for (int index = 0; index < count; ++index)
    {
        int later = index + 1;
        while (later < count)
        {
            // After a replacement, later stays put because the time moved in has not been compared
            // yet. {0, 1, 0, 1} first becomes {0, 1, 1} and then {0, 1}. Exact comparison works
            // since equal 16-bit times scale to equal floats.
            if (times[later] == times[index])
                times[later] = times[--count];
            else
                ++later;
        }
    }
    return count;
}

void SortTimes(float* times, int count)
{
    for (int index = 0; index < count; ++index)
        for (int later = index + 1; later < count; ++later)
            if (times[later] < times[index])
                std::swap(times[index], times[later]);
}
}

Gradient::Gradient()
{
    // Keys not in use are cleared too, because Transfer writes all eight.
    memset(m_Keys, 0, sizeof(m_Keys));
    memset(m_ColorTimes, 0, sizeof(m_ColorTimes));
    memset(m_AlphaTimes, 0, sizeof(m_AlphaTimes));
    m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = kGradientKeyTimeEnd;
    m_AlphaTimes[1] = kGradientKeyTimeEnd;
    m_Mode = kGradientModeBlend;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::EnsureTwoColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    // Copied channel by channel, because the alpha in the same entry belongs to alpha key 1.
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = kGradientKeyTimeEnd;
}

void Gradient::EnsureTwoAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = kGradientKeyTimeEnd;
}

void Gradient::BuildEvaluationData(GradientEvaluationData& data) const
{
    memset(&data, 0, sizeof(data));
    float* times = data.times;

    // Key counts beyond eight would overrun the sixteen places; only eight keys exist.
    int count = 0;
    for (int key = 0; key < UsableKeyCount(m_NumColorKeys); ++key)
        times[count++] = m_ColorTimes[key] * kKeyTimeToFraction;
    for (int key = 0; key < UsableKeyCount(m_NumAlphaKeys); ++key)
        times[count++] = m_AlphaTimes[key] * kKeyTimeToFraction;

    count = RemoveDuplicateTimes(times, count);
    // Fixed keys hold up to their time, so sampling just before each key catches the colour it ends.
    if (m_Mode == kGradientModeFixed)
        for (int index = 0; index < count; ++index)
            times[index] -= kKeyTimeToFraction;
    // Needed because alpha times were appended after colour times and removing repeats moves
    // entries around.
    SortTimes(times, count);

    // The list ends with a sample at time 1. If all places are taken, that sample replaces the
    // latest time.
    if (count < kGradientEvaluationSampleCount)
        times[count++] = 1.0f;
    else
        times[kGradientEvaluationSampleCount - 1] = 1.0f;

    // Rounds up to whole groups of four, as the evaluator takes four times per call: 5 becomes (5
    // + 3) / 4 * 4 = 8, and the three spare places are sampled at 1.
    const int paddedCount = (count + kEvaluationGroupSize - 1) / kEvaluationGroupSize * kEvaluationGroupSize;
    for (int index = count; index < paddedCount; ++index)
        times[index] = 1.0f;
    for (int group = 0; group < paddedCount; group += kEvaluationGroupSize)
        EvaluateGradientPacked4(*this, times + group, data.colors + group);

    // Leaves out the padding, so colours past this count are only filler.
    data.count = count;
    // Entry i belongs to the step from sample i - 1 to i; entry 0 has no step before it and keeps
    // the zero from the memset.
    for (int index = 1; index < count; ++index)
        data.inverseDeltas[index] = 1.0f / (times[index] - times[index - 1]);
}

namespace
{
constexpr int32_t kColorKeyMetaFlags = 1 | 0x200000;

// A key of data older than version 2: an 8-bit colour, each channel divided by 255. An absent
// key keeps its colour.
void TransferPackedKey(ConvertingBinaryRead& transfer, ColorRGBAf& key, const char* name)
{
    if (transfer.BeginTransfer(name, "ColorRGBA", nullptr, true) == kConvertingFieldAbsent)
        return;
    PackedColorRGBA packed(0, 0, 0, 0);
    packed.Transfer(transfer);
    const bool found = transfer.DidReadLastField();
    // Closes the field opened by BeginTransfer whether or not a colour was read from it.
    transfer.EndTransfer();
    if (found)
        key = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
}
}

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    // A gradient holds no object references, so a pass that remaps them has nothing to do here.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    char name[16];
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        snprintf(name, sizeof(name), "key%d", key);
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // The version is asked for only in converting reads; other transfers go straight to
            // the float colours.
            if (transfer.IsStoredVersionAtMost(1))
            {
                TransferPackedKey(transfer, m_Keys[key], name);
                continue;
            }
        }
        transfer.Transfer(m_Keys[key], name, kColorKeyMetaFlags);
    }
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        snprintf(name, sizeof(name), "ctime%d", key);
        transfer.Transfer(m_ColorTimes[key], name, 1);
    }
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        snprintf(name, sizeof(name), "atime%d", key);
        transfer.Transfer(m_AlphaTimes[key], name, 1);
    }
    transfer.Transfer(m_Mode, "m_Mode", 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    // The two count bytes leave the position off a four-byte boundary, so padding follows them.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Stored counts of 0 or 1 are raised to two here. Counts above eight stay as read and are
        // capped by UsableKeyCount when the gradient is flattened.
        EnsureTwoColorKeys();
        EnsureTwoAlphaKeys();
    }
}

// Transfer is a template defined in this source file, so it has to be instantiated here for
// callers elsewhere to link.
VOREL_INSTANTIATE_TRANSFERS(Gradient);
