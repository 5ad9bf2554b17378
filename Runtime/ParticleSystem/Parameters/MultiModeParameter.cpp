/*
 * Moves a shape parameter's four fields through a serializer and makes its random-mode draw.
 * TransferMultiModeParameterField chooses how the record is wrapped: a named node for the type
 * tree and the converting read, bare fields otherwise. MultiModeParameter::Transfer then passes
 * the fields in one fixed order, each with its clamp. RandomSpreadValue4 stands apart from this
 * and works on four lanes at once.
 */
#include "Runtime/ParticleSystem/Parameters/MultiModeParameter.h"

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
ClampedFieldRange ValueRange(MultiModeParameterForm form)
{
    return form == kMultiModeParameterArc ? kClampDegrees : kClampMinimum;
}

// Truncation toward zero, as floats.
Float4 Truncate4(Float4 value)
{
    return __builtin_convertvector(__builtin_convertvector(value, Int4), Float4);
}
}

template<class TransferFunction>
void MultiModeParameter::Transfer(TransferFunction& transfer, MultiModeParameterForm form)
{
    TransferClampedField(transfer, value, "value", ValueRange(form));
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        // Declared through a copy, so the node records no offset inside the owner.
        int32_t copy = mode;
        TransferClampedField(transfer, copy, "mode", kClampFourWay);
        // The transfer above clamped only the copy, so the member needs its own clamp to end up as
        // it does with the other serializers.
        mode = ClampToRange(mode, kClampFourWay);
    }
    else
    {
        TransferClampedField(transfer, mode, "mode", kClampFourWay);
    }
    TransferClampedField(transfer, spread, "spread", kClampUnit);
    TransferMinMaxCurveField(transfer, speed, "speed");
}

template<class TransferFunction>
void TransferMultiModeParameterField(TransferFunction& transfer, MultiModeParameter& parameter, const char* name, MultiModeParameterForm form)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer(name, MultiModeParameter::GetTypeString(), &parameter, 0);
        parameter.Transfer(transfer, form);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.BeginTransfer(name, MultiModeParameter::GetTypeString(), nullptr, true) == kConvertingFieldAbsent)
        {
            // Nothing stored: the held values are still brought into range.
            parameter.value = ClampToRange(parameter.value, ValueRange(form));
            parameter.mode = ClampToRange(parameter.mode, kClampFourWay);
            parameter.spread = ClampToRange(parameter.spread, kClampUnit);
            // BuildCurves runs again on the held curve and its result becomes the optimized flag,
            // so an absent record also ends with a flag that matches its curve.
            parameter.speed.SetOptimized(parameter.speed.BuildCurves());
            return;
        }
        parameter.Transfer(transfer, form);
        transfer.EndTransfer();
    }
    else
    {
        parameter.Transfer(transfer, form);
    }
}

VOREL_INSTANTIATE_TRANSFER_FUNCTION(MultiModeParameter::Transfer, MultiModeParameterForm);
VOREL_INSTANTIATE_TRANSFER_FUNCTION(TransferMultiModeParameterField, MultiModeParameter&, const char*, MultiModeParameterForm);

Float4 RandomSpreadValue4(Rand4& random, Float4 range, Float4 step)
{
    const UInt4 drawn = DrawRand4(random);
    const Float4 r = {RandomBitsToUnitFloat(drawn[0]), RandomBitsToUnitFloat(drawn[1]), RandomBitsToUnitFloat(drawn[2]), RandomBitsToUnitFloat(drawn[3])};
    // The negated test also sends a NaN step down the continuous path. The draw has been made by
    // then, so both paths advance the generator equally.
    if (!(step[0] > 0.0f))
        return range * r;
    const Float4 q = range / step;
    // Rounds the step count up: a range of 1 and a step of 0.3 give q = 3.33, truncated to 3, then
    // raised to 4. With r = 0.6, t is 2.4, whole is 2 and the result is 0.6.
    Float4 count = Truncate4(q);
    count = q > count ? count + 1.0f : count;
    const Float4 t = ((step * count) * r) / step;
    Float4 whole = Truncate4(t);
    whole = whole > t ? whole - 1.0f : whole;
    return step * whole;
}
