#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"

struct ParticleSystemModules;

// One module's animatable properties as its binding serves them: the module's place in a
// system's block, its rows, and the read and write of one row. Both see only indices inside the
// rows; the write runs after the system's jobs are synced, except for the first `unsyncedRows`
// rows (plain words the update reads once per step).
template<class Module>
struct ModulePropertyTable
{
    Module ParticleSystemModules::*module;
    const ModulePropertyRow* rows;
    int32_t rowCount;
    int32_t unsyncedRows;
    float (*get)(ParticleSystem& system, Module& module, int32_t index);
    void (*set)(ParticleSystem& system, Module& module, int32_t index, float value);
};

// The binding of one module, served from its table: the rows appended in table order, 0 read
// and nothing written for an index outside them. Each module's binding is instantiated in
// ModulePropertyBindings.cpp.
template<class Module, const ModulePropertyTable<Module>& Table>
class ModulePropertyBindings final : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) override;
    float GetFloat(ParticleSystem& system, int32_t index) override;
    void SetFloat(ParticleSystem& system, int32_t index, float value) override;
};

// The read and write of a module whose rows are its three axis curves (and speed range), as
// `PropertiesOf` gives them.
template<class Module, AxisCurvesProperties (*PropertiesOf)(Module&)>
float GetAxisCurvesRow(ParticleSystem&, Module& module, int32_t index)
{
    return PropertiesOf(module).Get(index);
}

template<class Module, AxisCurvesProperties (*PropertiesOf)(Module&)>
void SetAxisCurvesRow(ParticleSystem&, Module& module, int32_t index, float value)
{
    PropertiesOf(module).Set(index, value);
}
