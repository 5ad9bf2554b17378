/*
 * Spreads a body's mass over its simulation shapes and moves between the kit's actor types and
 * Bullet's bodies. The mass routine weights parts by volume, sums their inertia about one centre,
 * diagonalises the sum and hands mass, inertia and mass frame to the actor. The remaining
 * functions cast between actor types or express frames relative to the centre of mass, where
 * Bullet keeps a body's origin.
 */
#include "Platform/PhysicsKit/PhysicsKitActor.h"

#include <algorithm>
#include <vector>

namespace PhysicsKit
{
namespace
{
// A shape's share of its body's mass follows its volume.
btScalar VolumeOf(KitShape& shape)
{
    const Geometry& geometry = shape.getGeometry();
    const btScalar ball = btScalar(4.0 / 3.0 * SIMD_PI) * geometry.radius * geometry.radius * geometry.radius;
    if (geometry.type == kGeometrySphere)
        return ball;
    if (geometry.type == kGeometryBox)
        return 8 * geometry.halfExtents.x * geometry.halfExtents.y * geometry.halfExtents.z;
    if (geometry.type == kGeometryCapsule)
        return ball + SIMD_PI * geometry.radius * geometry.radius * 2 * geometry.halfHeight;
    // Other shapes count as their bounding box, so a shape that doesn't fill its box weighs more
    // than its true volume would give.
    btVector3 minimum, maximum;
    shape.Bullet()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 size = maximum - minimum;
    return size.x() * size.y() * size.z();
}
}

bool setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPosition)
{
    DynamicActor& actor = static_cast<DynamicActor&>(body);
    struct Part
    {
        btTransform pose;
        btScalar volume;
        KitShape* shape;
    };
    std::vector<Part> parts;
    btScalar totalVolume = 0;
    for (KitShape* shape : actor.Shapes())
    {
        if ((shape->getFlags() & kShapeSimulation) == 0 || shape->IsTrigger())
            continue;
        const btScalar volume = std::max(VolumeOf(*shape), btScalar(0));
        parts.push_back({ ToBullet(shape->getLocalPose()), volume, shape });
        totalVolume += volume;
    }
    // With no simulation shape the actor keeps its old mass, inertia and mass frame.
    if (parts.empty())
        return false;

    btVector3 centre(0, 0, 0);
    for (Part& part : parts)
    {
        // From here the volume field holds mass: volumes 1 and 3 with mass 8 become 2 and 6. Equal
        // shares avoid dividing by a zero total.
        part.volume = totalVolume > 0 ? mass * part.volume / totalVolume : mass / btScalar(parts.size());
        centre += part.pose.getOrigin() * part.volume;
    }
    centre = massLocalPosition ? ToBullet(*massLocalPosition) : (mass > 0 ? centre / mass : btVector3(0, 0, 0));

    // Each part's tensor turned into the actor's axes and moved to the centre of mass.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        btVector3 inertia(0, 0, 0);
        part.shape->Bullet()->calculateLocalInertia(part.volume, inertia);
        const btMatrix3x3& basis = part.pose.getBasis();
        tensor = tensor + basis.scaled(inertia) * basis.transpose();
        const btVector3 d = part.pose.getOrigin() - centre;
        const btScalar lengthSquared = d.length2();
        // Parallel axis theorem: a part of mass 2 lying 3 along x from the centre adds 18 about y
        // and z, nothing about x.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                tensor[row][column] += part.volume * ((row == column ? lengthSquared : 0) - d[row] * d[column]);
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // Leaves the principal moments on the tensor's diagonal and their directions in axes, which
    // become the mass frame's rotation.
    tensor.diagonalize(axes, btScalar(0.00001), 20);
    btQuaternion rotation;
    axes.getRotation(rotation);
    Pose massPose;
    massPose.p = FromBullet(centre);
    massPose.q = { float(rotation.x()), float(rotation.y()), float(rotation.z()), float(rotation.w()) };
    actor.setMass(mass);
    actor.setMassSpaceInertiaTensor({ float(tensor[0][0]), float(tensor[1][1]), float(tensor[2][2]) });
    actor.setCMassLocalPose(massPose);
    return true;
}

RigidActor* AsRigidActor(KitRigidActor* actor)
{
    if (!actor)
        return nullptr;
    // The cast must go through the concrete class, because the two bases of an actor lie at
    // different addresses.
    if (actor->Body().isStaticObject())
        return static_cast<StaticActor*>(actor);
    return static_cast<DynamicActor*>(actor);
}

RigidActor* ActorOfBody(const btCollisionObject& body)
{
    return AsRigidActor(ActorOf(&body));
}

static KitRigidActor& KitActorOf(RigidActor& actor)
{
    if (actor.getType() == kActorRigidStatic)
        return *static_cast<StaticActor*>(&actor);
    return *static_cast<DynamicActor*>(&actor);
}

btRigidBody& BulletBodyOf(RigidActor& actor)
{
    return KitActorOf(actor).Body();
}

btTransform BodyFrame(RigidActor* actor, const Pose& frame)
{
    // With the mass centre at x = 2, an actor frame at x = 5 becomes x = 3. Without an actor the
    // frame passes through unchanged.
    return actor ? KitActorOf(*actor).MassFrame().inverse() * ToBullet(frame) : ToBullet(frame);
}

SceneJoints* SceneJointsOf(RigidActor& actor)
{
    KitScene* scene = KitActorOf(actor).scene;
    return scene ? &scene->Joints() : nullptr;
}

}
