#pragma once

// The internal calls of the managed ParticleSystem ("::Clear", "::INTERNAL_CALL_Emit",
// "::Internal_EmitOld", "::Internal_Emit") and "VorelEngine.ParticleSystemRenderer::Internal_GetMeshCount".
void RegisterParticleSystemBindings();
