/*
 * Serves a module's animatable properties from a table given as a template argument, so the same
 * three methods work for each module. An index is checked against the table's row count, the
 * module is found in the system's block through the table's member pointer, and the table's own
 * get or set does the rest. Because the check happens here, those functions see only indices
 * inside the rows.
 */
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

template<class Module, const ModulePropertyTable<Module>& Table>
void ModulePropertyBindings<Module, Table>::RegisterProperties(dynamic_array<BoundPropertyEntry>& list)
{
    AppendRows(list, Table.rows, size_t(Table.rowCount));
}

template<class Module, const ModulePropertyTable<Module>& Table>
float ModulePropertyBindings<Module, Table>::GetFloat(ParticleSystem& system, int32_t index)
{
    if (index < 0 || index >= Table.rowCount)
        return 0.0f;
    return Table.get(system, system.GetModules().*Table.module, index);
}

template<class Module, const ModulePropertyTable<Module>& Table>
void ModulePropertyBindings<Module, Table>::SetFloat(ParticleSystem& system, int32_t index, float value)
{
    if (index < 0 || index >= Table.rowCount)
        return;
    // With unsyncedRows at 3, a write to row 2 goes straight through, while one to row 3 first
    // waits for the system's jobs.
    if (index >= Table.unsyncedRows)
        system.SyncJobs(true);
    // The module is fetched only after any sync has finished.
    Table.set(system, system.GetModules().*Table.module, index, value);
}

// The method bodies are in this source file, so a binding used elsewhere needs its module and
// table paired here; a missing line ends in a link error.
template class ModulePropertyBindings<ClampVelocityModule, kClampVelocityProperties>;
template class ModulePropertyBindings<CollisionModule, kCollisionProperties>;
template class ModulePropertyBindings<ColorBySpeedModule, kColorBySpeedProperties>;
template class ModulePropertyBindings<ColorModule, kColorProperties>;
template class ModulePropertyBindings<CustomDataModule, kCustomDataProperties>;
template class ModulePropertyBindings<EmissionModule, kEmissionProperties>;
template class ModulePropertyBindings<ExternalForcesModule, kExternalForcesProperties>;
template class ModulePropertyBindings<ForceModule, kForceProperties>;
template class ModulePropertyBindings<InheritVelocityModule, kInheritVelocityProperties>;
template class ModulePropertyBindings<InitialModule, kInitialProperties>;
template class ModulePropertyBindings<LightsModule, kLightsProperties>;
template class ModulePropertyBindings<NoiseModule, kNoiseProperties>;
template class ModulePropertyBindings<RotationBySpeedModule, kRotationBySpeedProperties>;
template class ModulePropertyBindings<RotationModule, kRotationProperties>;
template class ModulePropertyBindings<ShapeModule, kShapeProperties>;
template class ModulePropertyBindings<SizeBySpeedModule, kSizeBySpeedProperties>;
template class ModulePropertyBindings<SizeModule, kSizeProperties>;
template class ModulePropertyBindings<TrailModule, kTrailProperties>;
template class ModulePropertyBindings<TriggerModule, kTriggerProperties>;
template class ModulePropertyBindings<UVModule, kUVProperties>;
template class ModulePropertyBindings<VelocityModule, kVelocityProperties>;
