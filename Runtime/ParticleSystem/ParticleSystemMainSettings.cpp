/*
 * Holds a particle system's main settings: their defaults, their valid ranges and their stored
 * form. One Transfer function serves reading, writing and type tree building, converts older nodes
 * field by field, and ends in ClampToRanges. CheckConsistency is a separate step that Transfer
 * does not run, so whoever changes looping or prewarm has to call it.
 */
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"

#include <algorithm>

#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"


ParticleSystemMainSettings::ParticleSystemMainSettings(MemLabelId label)
{
    // The curve gets its memory label before Reset first works on it.
    startDelay.label = label;
    Reset();
}

// moveWithCustomTransform is not among the defaults and keeps its value.
void ParticleSystemMainSettings::Reset()
{
    startDelay.Reset(kMinMaxCurveScalar, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = kStopActionNone;
    moveWithTransform = kSimulationSpaceLocal;
    scalingMode = kScalingModeLocal;
}

void ParticleSystemMainSettings::CheckConsistency()
{
    // Looping is tested first: without it prewarm is dropped and the start delay stays as it was.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(kMinMaxCurveScalar, 0.0f);
}

void ParticleSystemMainSettings::ClampToRanges()
{
    // The lower bound stays above 0 because playback divides by this length and takes remainders
    // by it.
    lengthInSec = Clamp(lengthInSec, 0.05f, 100000.0f);
    simulationSpeed = Clamp(simulationSpeed, 0.0f, 100.0f);
    stopAction = std::clamp(stopAction, int32_t(kStopActionNone), int32_t(kStopActionCallback));
    moveWithTransform = std::clamp(moveWithTransform, int32_t(kSimulationSpaceLocal), int32_t(kSimulationSpaceCustom));
    scalingMode = std::clamp(scalingMode, int32_t(kScalingModeHierarchy), int32_t(kScalingModeShape));
    startDelay.scalar = startDelay.scalar <= 0.0f ? 0.0f : startDelay.scalar;
    startDelay.minScalar = startDelay.minScalar <= 0.0f ? 0.0f : startDelay.minScalar;
    // Comes after the scalars are clamped, so the curves are built from the corrected values.
    startDelay.SetOptimized(startDelay.BuildCurves());
}

template<class TransferFunction>
void ParticleSystemMainSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the binary layout; moving one changes the stored format.
    transfer.Transfer(lengthInSec, "lengthInSec");
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    transfer.Transfer(stopAction, "stopAction");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useUnscaledTime, "useUnscaledTime");
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
    transfer.Align();

    bool oldStartDelay = false;
    bool oldMoveWithTransform = false;
    bool oldRandomSeed = false;
    // The flags stay false for a write or a plain read, which then handle the current form only.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        oldStartDelay = transfer.IsStoredVersionAtMost(1);
        oldRandomSeed = transfer.IsStoredVersionAtMost(3);
        oldMoveWithTransform = transfer.IsStoredVersionAtMost(4);
    }
    if (oldStartDelay)
    {
        // Starts from the present scalar, so a node without the field keeps that delay; a stored
        // 2.5 becomes a constant curve of 2.5.
        float delay = startDelay.scalar;
        transfer.Transfer(delay, "startDelay");
        startDelay.Reset(kMinMaxCurveScalar, delay);
    }
    else
    {
        TransferMinMaxCurveField(transfer, startDelay, "startDelay");
    }
    transfer.Align();

    if (oldMoveWithTransform)
    {
        // The old bool knows two spaces: true becomes local (0) and false becomes world (1).
        // Custom cannot come out of such a node.
        bool withTransform = moveWithTransform == kSimulationSpaceLocal;
        transfer.Transfer(withTransform, "moveWithTransform");
        moveWithTransform = withTransform ? kSimulationSpaceLocal : kSimulationSpaceWorld;
    }
    else
    {
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
    transfer.Align();
    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");

    if (oldStartDelay)
        scalingMode = kScalingModeShape;
    else
        transfer.Transfer(scalingMode, "scalingMode");

    // Lets the unsigned seed pass as a signed int with its bits unchanged, so seeds above
    // INT32_MAX survive.
    int32_t& seed = reinterpret_cast<int32_t&>(randomSeed);
    if (oldRandomSeed)
    {
        // Stays 0 when the node has no seed, which turns automatic seeding on.
        int32_t stored = 0;
        transfer.Transfer(stored, "randomSeed");
        autoRandomSeed = stored == 0;
        seed = stored;
    }
    else if (autoRandomSeed && !TransferFunction::IsTypeTreeBuild())
    {
        // An automatic seed is never kept: 0 is written, a stored value read and dropped.
        int32_t scratch = 0;
        // The transfer still takes place so that the field fills its place in the layout.
        transfer.Transfer(scratch, "randomSeed");
    }
    else
    {
        transfer.Transfer(seed, "randomSeed");
    }
    ClampToRanges();
}

// Transfer is a template defined in this source file, so its instantiations have to be made here
// for other files to link.
VOREL_INSTANTIATE_TRANSFERS(ParticleSystemMainSettings);
