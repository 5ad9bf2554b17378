/*
 * Keeps a surface's friction and bounciness and mirrors them into a material of the physics kit.
 * The setters in the class change the stored fields alone; AwakeFromLoad creates the kit material
 * when there is none and copies the settings over, clamped to the kit's range. The kit material is
 * owned here and has to be released while the kit still exists, either with the object or for all
 * objects at once.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"

TypeRecord PhysicMaterial::s_TypeRecord {};

namespace
{
// The float just below the largest finite float: the kit's upper bound for friction.
constexpr float kMaxFriction = 3.4028233e38f;

float KitFriction(float value)
{
    // -2 becomes 0 and positive infinity becomes kMaxFriction, so the kit gets a finite value.
    return std::clamp(value, 0.0f, kMaxFriction);
}

float KitRestitution(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

void InitializePhysicMaterialType()
{
    // Data that holds "bouncyness" is read into the field now stored as "bounciness".
    RegisterRenamedField("PhysicMaterial", "bouncyness", "bounciness");
}
}

PhysicMaterial::PhysicMaterial(MemLabelId label)
    : NamedObject(label)
    , m_DynamicFriction(0.6f)
    , m_StaticFriction(0.6f)
    , m_Bounciness(0.0f)
    , m_FrictionCombine(0)
    , m_BounceCombine(0)
{
}

void PhysicMaterial::Reset()
{
    // Touches the stored fields only; the kit material keeps its old values until the next
    // AwakeFromLoad.
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

void PhysicMaterial::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    PhysicsKit::Physics* physics = GetKitPhysics();
    // Created once and then reused, so pointers to it that shapes hold stay valid when the object
    // is loaded again.
    if (m_KitMaterial == nullptr && physics != nullptr)
    {
        m_KitMaterial = physics->createMaterial(KitFriction(m_StaticFriction), KitFriction(m_DynamicFriction), KitRestitution(m_Bounciness));
        if (m_KitMaterial == nullptr)
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.");
    }
    // Needed after a creation too, because createMaterial takes no combine modes. Does nothing if
    // the kit refused the material.
    CopyPropertiesToKitMaterial(nullptr);

    PhysicsManager* manager = GetPhysicsManager();
    // The manager's default material is also written into the kit's first material, so a changed
    // default takes effect as soon as it is loaded.
    if (manager != nullptr && physics != nullptr && manager->GetDefaultMaterial().GetInstanceID() == GetInstanceID())
    {
        PhysicsKit::Material* first = nullptr;
        if (physics->getMaterials(&first, 1, 0) == 1)
            CopyPropertiesToKitMaterial(first);
    }
}

void PhysicMaterial::CopyPropertiesToKitMaterial(PhysicsKit::Material* target) const
{
    if (target == nullptr)
        target = m_KitMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(KitFriction(m_DynamicFriction));
    target->setStaticFriction(KitFriction(m_StaticFriction));
    target->setRestitution(KitRestitution(m_Bounciness));
    target->setFrictionCombineMode(m_FrictionCombine);
    target->setRestitutionCombineMode(m_BounceCombine);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->release();
    // Null lets a later AwakeFromLoad create a new one and turns a second release into a no-op.
    m_KitMaterial = nullptr;
}

void PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    Super::CleanupBeforeDestroy();
}

void ReleaseAllPhysicMaterialKitMaterials()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(&PhysicMaterial::s_TypeRecord, materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Such a transfer visits object references, and this class adds none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

void RegisterPhysicMaterialType()
{
    RegisterObjectClass<PhysicMaterial>({ "PhysicMaterial", "", "Physics", 134, kConcreteClass }, { InitializePhysicMaterialType, nullptr, nullptr });
}
