#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const ComponentDependency kDependencies[] = {
    { &Rigidbody::s_TypeRecord, &Transform::s_TypeRecord },
    { &Collider::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &BoxCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &SphereCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &Joint::s_TypeRecord, &Rigidbody::s_TypeRecord },
    { &HingeJoint::s_TypeRecord, &Rigidbody::s_TypeRecord },
};

const ModuleSpec kPhysicsModuleSpec = { "Physics", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_Physics()
{
    GetModuleRegistry().AddModule(kPhysicsModuleSpec, nullptr, nullptr);
}
