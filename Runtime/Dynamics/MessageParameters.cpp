/*
 * Turns a contact record of the physics step into the managed object a collision handler receives.
 * The record is kept from side A's view and can go to either side; while its flipped flag is set,
 * the bodies, colliders, normals and relative velocity are turned round, so that the receiver
 * still reads about the other one. Managed fields are found by name, and the contact points are
 * copied into a managed array one at a time.
 */
#include "Runtime/Dynamics/MessageParameters.h"

#include <cstring>

#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// Writes value into the object's field of that name; a class without the field keeps nothing.
template<class T>
void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    ScriptingFieldPtr field = FindScriptingField(klass, name);
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field), &value, sizeof(T));
}

// A null collider becomes id 0, so its contact point is still written.
int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

ScriptingArrayPtr CreateContactPoints(const Collision& record, ScriptingClassPtr contactPointClass)
{
    const bool flipped = record.flipped != 0;
    const int32_t count = static_cast<int32_t>(record.contacts.size());
    ScriptingArrayPtr array = CreateScriptingArray(contactPointClass, sizeof(ScriptingContactPoint), count);
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const ContactEntry& entry = record.contacts[i];
        ScriptingContactPoint point;
        point.point = entry.point;
        // The stored normal points from B towards A. Negating it for side B makes it point at the
        // receiver in both cases.
        point.normal = flipped ? -entry.normal : entry.normal;
        point.thisColliderInstanceID = InstanceIDOf(flipped ? entry.colliderB : entry.colliderA);
        point.otherColliderInstanceID = InstanceIDOf(flipped ? entry.colliderA : entry.colliderB);
        point.separation = entry.separation;
        std::memcpy(GetScriptingArrayElementAddress(array, i, sizeof(ScriptingContactPoint)), &point, sizeof(point));
    }
    return array;
}
}

ScriptingObjectPtr CreateManagedCollision(const Collision& record)
{
    const PhysicsScriptingClasses& classes = GetOrBuildPhysicsScriptingClasses();
    ScriptingClassPtr collisionClass = classes.Class(kPhysicsCollisionSlot);
    ScriptingClassPtr contactPointClass = classes.Class(kPhysicsContactPointSlot);
    // Checked before anything is created, so a collision is never built without its contact point
    // class.
    if (collisionClass == nullptr || contactPointClass == nullptr)
        return nullptr;
    ScriptingObjectPtr collision = CreateScriptingObject(collisionClass);
    if (collision == nullptr)
        return nullptr;
    // The receiving side hears of the other one.
    const bool flipped = record.flipped != 0;
    Rigidbody* otherBody = flipped ? record.bodyA : record.bodyB;
    Collider* otherCollider = flipped ? record.colliderA : record.colliderB;
    SetField(collision, collisionClass, "m_Impulse", record.impulse);
    // The handler gets the other side's velocity minus its own. With A at 3 and B at 1 the record
    // holds 2: A is told -2, B is told 2.
    SetField(collision, collisionClass, "m_RelativeVelocity", flipped ? record.relativeVelocity : -record.relativeVelocity);
    SetField(collision, collisionClass, "m_Rigidbody", GetOrCreateScriptingWrapper(otherBody));
    SetField(collision, collisionClass, "m_Collider", GetOrCreateScriptingWrapper(otherCollider));
    // If the array can't be created this field becomes null, and the collision is still returned.
    SetField(collision, collisionClass, "m_Contacts", CreateContactPoints(record, contactPointClass));
    return collision;
}
