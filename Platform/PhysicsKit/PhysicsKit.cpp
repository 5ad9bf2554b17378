/*
 * Creates and releases the kit's top-level objects and decides how materials combine at a contact.
 * The factories check the version, and a physics object then hands out scenes, actors, shapes and
 * materials, keeping only the materials in a table of its own. Its constructor hooks two functions
 * into Bullet, which calls them back with a pair of bodies; they find each body's material and
 * pass both values to CombineValues. The foundation is held by reference, so it must outlive the
 * physics object made from it.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKitActor.h"

namespace PhysicsKit
{
namespace
{
// The material of a body's first shape decides its contacts.
const Material* MaterialOf(const btCollisionObject* body)
{
    // Null for a body without a kit actor or without shapes, which sends the callers to Bullet's
    // own values.
    const KitRigidActor* actor = ActorOf(body);
    return actor && !actor->Shapes().empty() ? actor->Shapes().front()->getMaterial() : nullptr;
}

// Only dynamic friction takes part; the static value of a material has no effect on this result.
// If either body lacks a material, the product of the two Bullet frictions is used.
btScalar CombinedFriction(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const Material* a = MaterialOf(body0);
    const Material* b = MaterialOf(body1);
    if (!a || !b)
        return btScalar(body0->getFriction() * body1->getFriction());
    return CombineValues(a->getDynamicFriction(), b->getDynamicFriction(), a->getFrictionCombineMode(), b->getFrictionCombineMode());
}

btScalar CombinedRestitution(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const Material* a = MaterialOf(body0);
    const Material* b = MaterialOf(body1);
    if (!a || !b)
        return btScalar(body0->getRestitution() * body1->getRestitution());
    return CombineValues(a->getRestitution(), b->getRestitution(), a->getRestitutionCombineMode(), b->getRestitutionCombineMode());
}
}

float CombineValues(float a, float b, int32_t modeA, int32_t modeB)
{
    // With 0.5 in average mode against 0.4 in multiply mode, multiply wins and gives 0.2, where
    // averaging would give 0.45. A winning mode outside the listed ones averages.
    switch (std::max(modeA, modeB))
    {
    case kCombineMin: return std::min(a, b);
    case kCombineMultiply: return a * b;
    case kCombineMax: return std::max(a, b);
    default: return 0.5f * (a + b);
    }
}

void Material::release()
{
    // The table must let go first, as it still needs the material's index to close the gap.
    if (m_Owner)
        m_Owner->releaseMaterial(*this);
    delete this;
}

Physics::Physics(Foundation& foundation, const TolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale)
{
    // These hooks are globals of Bullet, so they affect every Bullet world in the process, not
    // just the scenes of this object.
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
}

Physics::~Physics()
{
    // Releasing from the end means no entry has to move, and each release lowers the count, which
    // ends the loop. Material pointers still held elsewhere are dangling afterwards.
    while (m_MaterialCount > 0)
        m_Materials[m_MaterialCount - 1]->release();
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (m_MaterialCount >= kMaxMaterials)
    {
        m_Foundation.getErrorCallback().reportError(kErrorInvalidOperation, "Material table is full", __FILE__, __LINE__);
        return nullptr;
    }
    Material* material = new Material();
    material->m_Owner = this;
    // The index always equals the slot in the table; releaseMaterial relies on it to find the
    // entry.
    material->m_Index = m_MaterialCount;
    material->m_StaticFriction = staticFriction;
    material->m_DynamicFriction = dynamicFriction;
    material->m_Restitution = restitution;
    m_Materials[m_MaterialCount++] = material;
    return material;
}

void Physics::releaseMaterial(Material& material)
{
    // Later materials move down one slot so the table stays in creation order.
    for (uint32_t i = material.m_Index + 1; i < m_MaterialCount; ++i)
    {
        m_Materials[i - 1] = m_Materials[i];
        // Without this the next release would start from a stale slot. Releasing index 1 of four
        // moves 2 to 1 and 3 to 2, then clears slot 3.
        m_Materials[i - 1]->m_Index = i - 1;
    }
    m_Materials[--m_MaterialCount] = nullptr;
    material.m_Owner = nullptr;
}

uint32_t Physics::getNbMaterials() const
{
    return m_MaterialCount;
}

uint32_t Physics::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    // A start index at or past the count writes nothing and returns 0, so a caller can page
    // through until then.
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_MaterialCount && written < bufferSize; ++i)
        buffer[written++] = m_Materials[i];
    return written;
}

Scene* Physics::createScene(const SceneDesc& desc)
{
    return new KitScene(desc);
}

RigidStatic* Physics::createRigidStatic(const Pose& pose)
{
    return new StaticActor(pose, 0.0f);
}

RigidDynamic* Physics::createRigidDynamic(const Pose& pose)
{
    return new DynamicActor(pose);
}

Shape* Physics::createShape(const Geometry& geometry, Material& material, uint32_t flags)
{
    return new KitShape(geometry, material, flags);
}

uint32_t Physics::getNbShapes() const
{
    // The count is a global, shared by all physics objects.
    return g_ShapeCount;
}

void Physics::release()
{
    // The object must come from new, as CreatePhysics makes it, and is gone after this call.
    delete this;
}

void Foundation::release()
{
    delete this;
}

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kVersion)
    {
        errors.reportError(kErrorInvalidParameter, "Wrong version of the physics kit", __FILE__, __LINE__);
        return nullptr;
    }
    // The foundation keeps references to both callbacks, so they must outlive it.
    return new Foundation(allocator, errors);
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (version != kVersion)
    {
        foundation.getErrorCallback().reportError(kErrorInvalidParameter, "Wrong version of the physics kit", __FILE__, __LINE__);
        return nullptr;
    }
    return new Physics(foundation, scale);
}

bool InitExtensions(Physics&)
{
    return true;
}

void CloseExtensions()
{
}

CookingParams DefaultCookingParams(const TolerancesScale& scale)
{
    CookingParams params;
    // Lengths scale with the unit and areas with its square: at a length of 100 the skin is 2.5
    // and the area threshold 600. The trade-off below has no unit and stays fixed.
    params.skinWidth = 0.025f * scale.length;
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.meshSizePerformanceTradeOff = 0.55f;
    return params;
}

Cooking* CreateCooking(uint32_t version, Foundation&, const CookingParams& params)
{
    // A wrong version gives null without an error report, unlike the other two factories.
    return version == kVersion ? new Cooking(params) : nullptr;
}

void Cooking::release()
{
    delete this;
}
}
