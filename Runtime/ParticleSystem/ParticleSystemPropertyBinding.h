#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/CustomDataModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/LightsModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/SizeModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/TrailModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/Collision/CollisionModule.h"
#include "Runtime/ParticleSystem/modules/Collision/TriggerModule.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"
#include "Runtime/ParticleSystem/modules/Emission/InitialModule.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/Motion/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ForceModule.h"
#include "Runtime/ParticleSystem/modules/Motion/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/modules/Motion/NoiseModule.h"
#include "Runtime/ParticleSystem/modules/Motion/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Motion/RotationModule.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

class ParticleSystem;

// The animation binding of particle-system properties: every module binding's rows in one list,
// sorted by key once at construction and read-only afterwards. A name is found by binary search
// on its key; reads and writes go to the entry's module binding with the entry's index. The
// bound value's custom index is the key itself, so every read and write searches again.
class ParticleSystemPropertyBinding : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding();

    // The first entry whose key is not below `key` when its key is equal, else null.
    const BoundPropertyEntry* FindEntry(int32_t key) const;
    const dynamic_array<BoundPropertyEntry>& GetEntries() const { return m_Entries; }
    // By name on one system: 0 and nothing done for an unknown name.
    float GetFloat(ParticleSystem& system, const char* name) const;
    void SetFloat(ParticleSystem& system, const char* name, float value) const;

    float GetFloatValue(const BoundValue& bound) const override;
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return InstanceID(0); }
    // The key goes into the binding's attribute whatever the result; true when the name is found.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Null for object-reference curves and unknown keys; otherwise the entry's bool or float type.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;

private:
    dynamic_array<BoundPropertyEntry> m_Entries;
    // One binding object per module with animatable properties, in registration order.
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    EmissionModulePropertyBindings m_Emission;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// The program's one binding, made and registered for the ParticleSystem class (kind 27) by the
// particle class set-up; null before and after.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding();
void CreateParticleSystemPropertyBinding();
void DestroyParticleSystemPropertyBinding();
