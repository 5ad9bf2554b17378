#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;

// Two streams of per-particle data for the particle shader: each off, a vector of one to four
// curves over the particle's lifetime, or a colour.
class CustomDataModule : public ParticleSystemModule
{
public:
    static constexpr int kStreamCount = 2;
    static constexpr int kComponentCount = 4;

    explicit CustomDataModule(MemLabelId label);
    // Disabled; both streams off with four components, every curve constant 0, colours white.
    void Reset();
    void CheckConsistency() {}

    static const char* GetTypeString() { return "CustomDataModule"; }
    // Seven fields per stream, modes and component counts held in range afterwards.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Writes the streams' arrays: vector components for [first, end), first a multiple of 4, and
    // colours for every particle of the system.
    void Update(ParticleArrays& particles, size_t first, size_t end);

    int32_t mode[kStreamCount];  // 0 off, 1 vector, 2 colour
    int32_t vectorComponentCount[kStreamCount];  // 1-4, written in vector mode
    MinMaxCurve vector[kStreamCount][kComponentCount];
    MinMaxGradient color[kStreamCount];
};

// 33 rows: "enabled", the eight curves' scalars and both streams' colours.
extern const ModulePropertyTable<CustomDataModule> kCustomDataProperties;
using CustomDataModulePropertyBindings = ModulePropertyBindings<CustomDataModule, kCustomDataProperties>;
