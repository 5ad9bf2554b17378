/*
 * Gives the module classes their common curve and gradient setup, the limiting of curve scalars,
 * and the transfer of the enabled flag.
 */
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

void ParticleSystemModule::InitCurve(MinMaxCurve& curve, MemLabelId label, float value)
{
    curve.label = label;
    curve.Reset(kMinMaxCurveScalar, value);
}

void ParticleSystemModule::InitGradient(MinMaxGradient& gradient, MemLabelId label)
{
    gradient.label = label;
    gradient.Reset(kMinMaxGradientSingleColor);
}

void ClampCurveScalarsBounded(MinMaxCurve& curve, float low, float high)
{
    // With bounds -1 and 1, a value of 3 becomes 1 and 0.5 stays; an infinite bound leaves its
    // side open.
    auto clamp = [&](float value) { return value < low ? low : value > high ? high : value; };
    curve.scalar = clamp(curve.scalar);
    curve.minScalar = clamp(curve.minScalar);
    // Comes last, so that the form is rebuilt after both scalars have their final values.
    curve.SetOptimized(curve.BuildCurves());
}

template<class TransferFunction>
void ParticleSystemModule::TransferEnabled(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsConvertingRead())
        TransferBoolField(transfer, enabled, "enabled");
    else
        transfer.Transfer(enabled, "enabled");
    transfer.Align();
}

// The template body is visible only in this source file, so each transfer type used elsewhere
// needs an instantiation here or its callers fail to link.
template void ParticleSystemModule::TransferEnabled(BinaryStreamWrite&);
template void ParticleSystemModule::TransferEnabled(BinaryStreamRead&);
template void ParticleSystemModule::TransferEnabled(RemapPPtr&);
template void ParticleSystemModule::TransferEnabled(TypeTreeBuild&);
template void ParticleSystemModule::TransferEnabled(ConvertingBinaryRead&);
