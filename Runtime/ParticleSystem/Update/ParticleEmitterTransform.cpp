/*
 * Derives the matrices, rotation and scales of an emitter from its transform. The scaling mode
 * decides which scale goes into the matrix and which into m_EmitterScale and m_ShapeScale. A
 * custom space then takes over m_EmitterMatrix, and the inverse is taken last, from whichever
 * matrix stands there by then.
 */
#include "Runtime/ParticleSystem/Update/ParticleEmitterTransform.h"

#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void SetPlacement(ParticleSystemState& state, const Transform& emitter, const Vector3f& scale)
{
    Vector3f position;
    Quaternionf rotation;
    emitter.GetPositionAndRotation(position, rotation);
    state.m_EmitterMatrix.SetRotationTranslationScale(position, NormalizeOrIdentity(rotation), scale);
}
}

void UpdateEmitterTransform(ParticleSystemState& state, ParticleEmitterSource source, int32_t scalingMode,
    const Transform& emitter, const Transform* custom)
{
    if (source == kEmitterSourceRenderer)
        scalingMode = kScalingModeHierarchy;
    switch (scalingMode)
    {
    case kScalingModeHierarchy:
        state.m_EmitterMatrix = emitter.GetLocalToWorldMatrix();
        state.m_ShapeScale = Vector3f::one;
        state.m_EmitterScale = emitter.GetWorldScaleLossy();
        break;
    case kScalingModeShape:
        // The matrix stays unscaled in this mode; the world scale goes to m_ShapeScale alone.
        state.m_EmitterScale = Vector3f::one;
        SetPlacement(state, emitter, Vector3f::one);
        state.m_ShapeScale = emitter.GetWorldScaleLossy();
        break;
    default:
        state.m_EmitterScale = emitter.GetLocalScale();
        state.m_ShapeScale = Vector3f::one;
        SetPlacement(state, emitter, state.m_EmitterScale);
        break;
    }
    state.m_EmitterRotation = NormalizeOrIdentity(emitter.GetRotation());
    state.m_EmitterToSimulation = state.m_EmitterMatrix;
    if (source == kEmitterSourceCustom && custom != nullptr)
    {
        const Matrix4x4f space = custom->GetLocalToWorldMatrix();
        Matrix4x4f inverse;
        space.InvertAffine(&inverse);  // all zeros when degenerate
        // Emitter to world, then world to custom space. This must read m_EmitterMatrix before the
        // custom matrix replaces it on the next line.
        MultiplyMatrices4x4(inverse, state.m_EmitterMatrix, &state.m_EmitterToSimulation);
        state.m_EmitterMatrix = space;
    }
    QuaternionToMatrix(NormalizeOrIdentity(emitter.GetLocalRotation()), &state.m_LocalRotationMatrix);
    // Comes after the custom branch, so with a custom space it inverts that space's matrix and not
    // the emitter's.
    state.m_EmitterMatrix.InvertAffine(&state.m_WorldToSimulation);
}
