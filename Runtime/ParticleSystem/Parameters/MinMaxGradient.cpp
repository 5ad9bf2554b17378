/*
 * Holds a colour parameter that is a constant, a gradient, or a blend of two of either, and turns
 * it into packed colours four lanes at a time. minMaxState decides which gradients are needed;
 * they are allocated on demand and freed only by the destructor. Storage uses one layout for every
 * mode, with throwaway gradients filling the unused places. For evaluation,
 * SelectMinMaxGradientEvaluator picks a variant from the current modes, and that variant then
 * reads the records without null checks, so SetMode or a read has to come first.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/Parameters/GradientEvaluation.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Moves the choice between fixed and blended evaluation to compile time. Fixed has to match the
// gradient's m_Mode, because that mode is not looked at here.
template<bool Fixed>
ColorRGBAf4 EvaluateLanes(const Gradient& gradient, Float4 times)
{
    return Fixed ? EvaluateGradientFixed4(gradient, times) : EvaluateGradient4(gradient, times);
}

// Per byte, a + (w (b - a) + 128) / 256 rounded down, modulo 256.
void BlendPackedBytes(const PackedColorRGBA* low, const PackedColorRGBA* high, Float4 r, PackedColorRGBA* colors)
{
    Int4 lowWords, highWords;
    // Each 32-bit lane receives one whole colour. Copying bytes asks no particular alignment of
    // the colour arrays.
    __builtin_memcpy(&lowWords, low, sizeof(lowWords));
    __builtin_memcpy(&highWords, high, sizeof(highWords));
    // The conversion cuts off the fraction: r = 0.5 gives 127.5 and so 127.
    const Int4 weight = __builtin_convertvector(r * 255.0f, Int4);
    Int4 result = {0, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The mask removes the other channels and also the sign bits that a signed right shift
        // brings in when the top byte is 128 or more.
        const Int4 a = (lowWords >> shift) & 0xFF;
        const Int4 b = (highWords >> shift) & 0xFF;
        // From 0 to 255 with weight 255: (65025 + 128) >> 8 = 254, one short of the high colour,
        // while weight 0 returns the low colour exactly. b - a may be negative, so the shift must
        // keep the sign. The final mask stops a result outside 0 to 255 from spilling into the
        // next channel.
        result |= ((a + ((weight * (b - a) + 128) >> 8)) & 0xFF) << shift;
    }
    __builtin_memcpy(colors, &result, sizeof(result));
}

// A colour of data older than version 2: packed bytes, each divided by 255; white when absent.
void TransferPackedColor(ConvertingBinaryRead& transfer, ColorRGBAf& color, const char* name)
{
    // This start value is the fallback: with the field absent it goes through the division below
    // as 1.0 in each channel, replacing whatever color held before.
    PackedColorRGBA packed(255, 255, 255, 255);
    if (transfer.BeginTransfer(name, "ColorRGBA", nullptr, true) != kConvertingFieldAbsent)
    {
        packed.Transfer(transfer);
        transfer.EndTransfer();
    }
    color = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
}
}

// Both pointers must be null before Reset runs, since Reset assigns through the ones that are not.
// The single colour mode then allocates nothing.
MinMaxGradient::MinMaxGradient()
    : label(kMemParticles)
    , minColor(kWhite)
    , maxColor(kWhite)
    , minMaxState(kMinMaxGradientSingleColor)
    , m_MinGradient(nullptr)
    , m_MaxGradient(nullptr)
{
    Reset(kMinMaxGradientSingleColor);
}

// Frees with the label the gradients were allocated under, so label must not change once one of
// them exists.
MinMaxGradient::~MinMaxGradient()
{
    DeleteObjectWithLabel(m_MinGradient, label);
    DeleteObjectWithLabel(m_MaxGradient, label);
}

void MinMaxGradient::Reset(MinMaxGradientMode mode)
{
    minColor = maxColor = kWhite;
    // Overwrites in place instead of freeing, so references handed out earlier by the Get methods
    // remain valid.
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(MinMaxGradientMode mode)
{
    // Has to be set first, because the Uses tests below read it. Gradients the new mode does not
    // need are kept with their keys, so switching back restores them.
    minMaxState = mode;
    if (UsesMaxGradient())
        GetMaxGradient();
    if (UsesMinGradient())
        GetMinGradient();
}

Gradient& MinMaxGradient::GetMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = NewObjectWithLabel<Gradient>(label);
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = NewObjectWithLabel<Gradient>(label);
    return *m_MinGradient;
}

void MinMaxGradient::BuildEvaluationData(GradientEvaluationData& first, GradientEvaluationData& second)
{
    // The colour modes leave both outputs untouched. Returning here cannot skip a needed min
    // gradient, as the one mode using min also uses max.
    if (!UsesMaxGradient())
        return;
    GetMaxGradient().BuildEvaluationData(first);
    if (UsesMinGradient())
        GetMinGradient().BuildEvaluationData(second);
}

// Must run between reading the mode and reading the gradients. With a stored 9, UsesMaxGradient
// would be false, the stored gradient would go into a temporary, and evaluation would reach its
// default case with no max gradient.
void MinMaxGradient::KeepStoredModeInRange()
{
    if (minMaxState <= kMinMaxGradientRandomColor)
        return;
    LogFormatted(kLogModeError, 0, __LINE__, "MinMaxGradient: stored minMaxState %u is not a mode; read as RandomColor (%d)",
        unsigned(minMaxState), int(kMinMaxGradientRandomColor));
    minMaxState = kMinMaxGradientRandomColor;
}

// Keeps the layout the same in each mode. An unused gradient is written as a default one even if
// its record has edited keys, and on reading its data is dropped without touching or creating a
// record.
template<class TransferFunction>
void MinMaxGradient::TransferGradient(TransferFunction& transfer, const char* name, bool used, bool isMax)
{
    if (used)
    {
        transfer.Transfer(isMax ? GetMaxGradient() : GetMinGradient(), name);
        return;
    }
    Gradient unused;
    transfer.Transfer(unused, name);
}

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Transfers no field; it only makes sure that the gradients of the current mode exist.
        SetMode(static_cast<MinMaxGradientMode>(minMaxState));
        return;
    }
    else
    {
        transfer.SetVersion(2);
        transfer.Transfer(minMaxState, "minMaxState");
        if constexpr (TransferFunction::IsReading())
            KeepStoredModeInRange();
        // The mode takes two bytes, so padding is needed before the colours.
        transfer.Align();
        bool packedColors = false;
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Only the converting read can ask for the stored version; the other transfers use the
            // current float layout.
            packedColors = transfer.IsStoredVersionAtMost(1);
            if (packedColors)
            {
                TransferPackedColor(transfer, minColor, "minColor");
                TransferPackedColor(transfer, maxColor, "maxColor");
            }
        }
        if (!packedColors)
        {
            transfer.Transfer(minColor, "minColor");
            transfer.Transfer(maxColor, "maxColor");
        }
        // Max comes before min here, unlike the colours above. The order is part of the binary
        // layout.
        TransferGradient(transfer, "maxGradient", UsesMaxGradient(), true);
        TransferGradient(transfer, "minGradient", UsesMinGradient(), false);
    }
}

VOREL_INSTANTIATE_TRANSFERS(MinMaxGradient);

template<bool MaxFixed, bool MinFixed>
void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, Float4 t, Float4 r, PackedColorRGBA* colors)
{
    switch (gradient.minMaxState)
    {
        case kMinMaxGradientSingleColor:
        {
            // Neither t nor r matters, so one packed colour serves the four lanes.
            const PackedColorRGBA color = ToColorRGBA32(gradient.maxColor);
            for (int lane = 0; lane < 4; ++lane)
                colors[lane] = color;
            return;
        }
        case kMinMaxGradientSingleGradient:
            PackColors4(EvaluateLanes<MaxFixed>(*gradient.FindMaxGradient(), t), colors);
            return;
        case kMinMaxGradientTwoColors:
        {
            const ColorRGBAf& low = gradient.minColor;
            const ColorRGBAf& high = gradient.maxColor;
            // Blends before packing, so r = 1 reaches the high colour exactly, unlike the byte
            // blend used for two gradients.
            const ColorRGBAf4 blend = {low.r + (high.r - low.r) * r, low.g + (high.g - low.g) * r, low.b + (high.b - low.b) * r,
                                       low.a + (high.a - low.a) * r};
            PackColors4(blend, colors);
            return;
        }
        case kMinMaxGradientTwoGradients:
        {
            PackedColorRGBA low[4];
            PackedColorRGBA high[4];
            PackColors4(EvaluateLanes<MinFixed>(*gradient.FindMinGradient(), t), low);
            PackColors4(EvaluateLanes<MaxFixed>(*gradient.FindMaxGradient(), t), high);
            BlendPackedBytes(low, high, r, colors);
            return;
        }
        default:
        {
            // r takes the place of time and t is ignored. The template flags have no effect in
            // this case.
            float times[4];
            __builtin_memcpy(times, &r, sizeof(times));
            EvaluateGradientPacked4(*gradient.FindMaxGradient(), times, colors);
            return;
        }
    }
}

// The template body is visible only here, so each of the four combinations is instantiated for
// callers that include just the header.
template void EvaluateMinMaxGradient4<false, false>(const MinMaxGradient&, Float4, Float4, PackedColorRGBA*);
template void EvaluateMinMaxGradient4<true, false>(const MinMaxGradient&, Float4, Float4, PackedColorRGBA*);
template void EvaluateMinMaxGradient4<false, true>(const MinMaxGradient&, Float4, Float4, PackedColorRGBA*);
template void EvaluateMinMaxGradient4<true, true>(const MinMaxGradient&, Float4, Float4, PackedColorRGBA*);

// Only gradients the mode uses count: a fixed min gradient under SingleGradient still selects a
// variant with MinFixed false. The result is a snapshot, so select again after changing
// minMaxState or a gradient's m_Mode.
MinMaxGradientEvaluator SelectMinMaxGradientEvaluator(const MinMaxGradient& gradient)
{
    const Gradient* max = gradient.FindMaxGradient();
    const Gradient* min = gradient.FindMinGradient();
    const bool maxFixed = gradient.UsesMaxGradient() && max != nullptr && max->m_Mode == kGradientModeFixed;
    const bool minFixed = gradient.UsesMinGradient() && min != nullptr && min->m_Mode == kGradientModeFixed;
    if (maxFixed)
        return minFixed ? EvaluateMinMaxGradient4<true, true> : EvaluateMinMaxGradient4<true, false>;
    return minFixed ? EvaluateMinMaxGradient4<false, true> : EvaluateMinMaxGradient4<false, false>;
}
