/*
 * Ties a joint component's stored settings to a kit joint that exists only while the game object
 * is active. AwakeFromLoad has the concrete joint build it through Create, PostCreate then carries
 * the stored settings over, and ReleaseKitJoint ends it on deactivation or destruction. Setters
 * store their value first, so a change made without a live joint is still there for the next
 * PostCreate. GetWorldFrames and GetConnectedAnchorWorld give anchors and directions in world
 * space, and ComputeFrame turns them into the local frame of one actor.
 */
#include "Runtime/Dynamics/Joints/Joint.h"

#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Joint::s_TypeRecord {};

namespace
{
constexpr float kMaxFloat = 3.4028235e38f;

void CompleteFences()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
}

// Static actors, actors outside a scene and kinematic bodies are passed over, as is null, which
// stands for the world side of a joint. An actor without a Rigidbody in its user data counts as
// not kinematic.
void WakeActor(PhysicsKit::RigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PhysicsKit::kActorRigidDynamic || actor->getScene() == nullptr)
        return;
    const Rigidbody* body = static_cast<const Rigidbody*>(actor->userData);
    PhysicsKit::RigidDynamic& dynamic = *static_cast<PhysicsKit::RigidDynamic*>(actor);
    if ((body == nullptr || !body->IsKinematic()) && dynamic.isSleeping())
        dynamic.wakeUp();
}

// The columns are axis, normal and their cross product, so the inputs must be unit length and
// orthogonal for this to be a rotation. Axis (1,0,0) with normal (0,1,0) gives third (0,0,1), the
// identity. A quaternion of zero or NaN length fails the test at the end and becomes the identity
// as well.
Quaternionf FrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f basis;
    for (int row = 0; row < 3; ++row)
    {
        basis.Get(row, 0) = (&axis.x)[row];
        basis.Get(row, 1) = (&normal.x)[row];
        basis.Get(row, 2) = (&third.x)[row];
    }
    Quaternionf rotation;
    MatrixToQuaternion(basis, &rotation);
    const float length = std::sqrt(Dot(rotation, rotation));
    return length > 0.0f ? rotation * (1.0f / length) : Quaternionf::identity;
}
}

Joint::Joint(MemLabelId label)
    : Component(label)
    , m_Anchor(0.0f, 0.0f, 0.0f)
    , m_ConnectedAnchor(0.0f, 0.0f, 0.0f)
    , m_Axis(1.0f, 0.0f, 0.0f)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Rigidbody* Joint::GetOwnBody() const
{
    return GetGameObjectPtr() != nullptr ? static_cast<Rigidbody*>(GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord)) : nullptr;
}

// Stricter than GetConnectedTransform, which also accepts a body on an inactive game object.
Rigidbody* Joint::GetActiveConnectedBody() const
{
    Rigidbody* body = m_ConnectedBody;
    return body != nullptr && body->GetGameObjectPtr() != nullptr && body->GetGameObject().IsActive() ? body : nullptr;
}

Transform* Joint::GetConnectedTransform() const
{
    Rigidbody* body = m_ConnectedBody;
    return body != nullptr && body->GetGameObjectPtr() != nullptr ? body->GetGameObject().QueryTransform() : nullptr;
}

// A broken joint keeps its pointer until ReleaseKitJoint, so a null test alone would not tell that
// it has stopped holding.
bool Joint::IsLive() const
{
    return m_KitJoint != nullptr && (m_KitJoint->getConstraintFlags() & PhysicsKit::kConstraintBroken) == 0;
}

void Joint::ReleaseKitJoint()
{
    if (m_KitJoint == nullptr)
        return;
    CompleteFences();
    PhysicsKit::RigidActor* own = nullptr;
    PhysicsKit::RigidActor* connected = nullptr;
    // The actors must be read before release, since the joint cannot be asked afterwards. They are
    // woken once it is gone, so that a sleeping body starts to move without the constraint instead
    // of hanging where it was.
    m_KitJoint->getActors(own, connected);
    m_KitJoint->release();
    m_KitJoint = nullptr;
    // The next kit joint starts without computed frames, and this makes PostCreate fill them even
    // when its actors already match.
    m_FramesDirty = true;
    WakeActor(connected);
    WakeActor(own);
}

void Joint::CleanupBeforeDestroy()
{
    // The kit joint's user data points at this component, so it has to go before the component
    // does.
    ReleaseKitJoint();
    Super::CleanupBeforeDestroy();
}

void Joint::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(int32_t mode)
{
    ReleaseKitJoint();
    Super::Deactivate(mode);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint cannot tie a body to itself; such a reference is cleared, which leaves the joint
    // connected to the world.
    if (m_ConnectedBody.GetInstanceID() != 0 && m_ConnectedBody == PPtr<Rigidbody>(GetOwnBody()))
        m_ConnectedBody = PPtr<Rigidbody>();
    for (float* scale : { &m_MassScale, &m_ConnectedMassScale })
    {
        // The negated test also catches NaN, for which every comparison is false. Thus -2, NaN and
        // infinity all become 0, while 0.5 stays.
        if (!(*scale > 0.0f && *scale <= kMaxFloat))
            *scale = 0.0f;
    }
}

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    // The anchor goes to the top of the renderer's local bounds, on the object's own y axis:
    // centre y 0.5 and extent y 1 give (0, 1.5, 0). The bounds' x and z centre is not used.
    if (GetGameObjectPtr() != nullptr && GetRendererLocalAABB(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    else
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    m_MassScale = 1.0f;
    m_ConnectedMassScale = 1.0f;
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateFrames(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateFrames(2);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    UpdateFrames(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    // Switching the mode can move the connected anchor, so both rotations and positions are
    // recomputed (1 | 2 = 3).
    UpdateFrames(3);
}

void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
    CompleteFences();
    if (IsLive())
        m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, enable);
}

void Joint::GetWorldFrames(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    const Transform& transform = *GetGameObject().QueryTransform();
    // An axis shorter than about 0.003 (squared length below 1e-5) has no usable direction and is
    // replaced by x. The stored m_Axis stays as it was.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    anchor = transform.TransformPoint(m_Anchor);
    // The anchor's offset from the origin picks the normal: axis (1,0,0) and anchor (0,1,0) give
    // (0,0,1). The pair is made orthonormal in local space, before the transform turns it into
    // world space.
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(&axis, &normal);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

Vector3f Joint::GetConnectedAnchorWorld(bool autoConfigure)
{
    const Transform* connected = GetConnectedTransform();
    // This overwrites the stored connected anchor, so a value given to SetConnectedAnchor does not
    // survive a call with autoConfigure set.
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().QueryTransform()->TransformPoint(m_Anchor);
        m_ConnectedAnchor = connected != nullptr ? connected->InverseTransformPoint(world) : world;
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::ComputeFrame(PhysicsKit::Pose& frame, const Transform* transform, uint32_t flags, const Vector3f& anchor, const Vector3f& axis, const Vector3f& normal)
{
    if (flags & 2)
    {
        // The offset is converted as a direction, not as a point, so the transform's scale stays
        // out of the frame. For an unrotated transform at (1,0,0) with scale 2, world anchor
        // (3,0,0) gives (2,0,0), not (1,0,0).
        const Vector3f position = transform != nullptr ? transform->InverseTransformDirection(anchor - transform->GetPosition()) : anchor;
        frame.p = { position.x, position.y, position.z };
    }
    if (flags & 1)
    {
        Vector3f localAxis = transform != nullptr ? transform->InverseTransformDirection(axis) : axis;
        Vector3f localNormal = transform != nullptr ? transform->InverseTransformDirection(normal) : normal;
        // FrameRotation needs an orthonormal pair, and the conversion to local space can leave
        // small rounding errors.
        OrthoNormalize(&localAxis, &localNormal);
        const Quaternionf rotation = FrameRotation(localAxis, localNormal);
        frame.q = { rotation.x, rotation.y, rotation.z, rotation.w };
    }
}

void Joint::PostCreate(uint32_t ownActorIndex)
{
    if (IsLive())
    {
        // The default limits are infinite; the clamp hands the kit the largest finite float
        // instead. SetBreakForce and SetBreakTorque only store their values.
        m_KitJoint->setBreakForce(std::min(m_BreakForce, kMaxFloat), std::min(m_BreakTorque, kMaxFloat));
        m_KitJoint->userData = this;
        // These setters store the same value again; they are called for their effect on the kit
        // joint.
        SetEnablePreprocessing(m_EnablePreprocessing);
        SetMassScale(m_MassScale);
        SetConnectedMassScale(m_ConnectedMassScale);
        m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, m_EnableCollision);
        m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintVisualization, true);
    }
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::RigidActor* own = GetKitActorOfBody(GetOwnBody());
    PhysicsKit::RigidActor* connected = GetKitActorOfBody(GetActiveConnectedBody());
    PhysicsKit::RigidActor* wanted0 = ownActorIndex == 0 ? own : connected;
    PhysicsKit::RigidActor* wanted1 = ownActorIndex == 0 ? connected : own;
    PhysicsKit::RigidActor* actor0 = nullptr;
    PhysicsKit::RigidActor* actor1 = nullptr;
    m_KitJoint->getActors(actor0, actor1);
    // The bodies' actors may differ from those the joint was made with. Frames are relative to
    // their actors, so a swap makes the old ones meaningless and both parts are recomputed.
    if (actor0 != wanted0 || actor1 != wanted1)
    {
        m_KitJoint->setActors(wanted0, wanted1);
        UpdateFrames(3);
    }
    if (m_FramesDirty)
    {
        UpdateFrames(3);
        m_FramesDirty = false;
    }
}

void Joint::SetEnablePreprocessing(bool enable)
{
    m_EnablePreprocessing = enable;
    // Pending physics work is finished before IsLive reads the joint's flags and before they are
    // changed. The other setters that write to the kit joint keep this order too.
    CompleteFences();
    if (!IsLive())
        return;
    // The kit flag means "disable", hence the negation. With preprocessing off, the response
    // threshold rises from 0 to 1e-8.
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintDisablePreprocessing, !enable);
    m_KitJoint->setMinResponseThreshold(enable ? 0.0f : 1e-8f);
}

// The factor multiplies inverse mass and inertia, so larger means lighter: with 2, a body of mass
// 10 acts in this joint like one of mass 5. Both get the same factor to keep them in proportion.
void Joint::SetMassScale(float scale)
{
    m_MassScale = scale;
    CompleteFences();
    if (!IsLive())
        return;
    m_KitJoint->setInvMassScale0(scale);
    m_KitJoint->setInvInertiaScale0(scale);
}

void Joint::SetConnectedMassScale(float scale)
{
    m_ConnectedMassScale = scale;
    CompleteFences();
    if (!IsLive())
        return;
    m_KitJoint->setInvMassScale1(scale);
    m_KitJoint->setInvInertiaScale1(scale);
}

void Joint::GetConstraintForce(Vector3f& linear, Vector3f& angular) const
{
    // Cleared first, so the caller gets defined values when there is no kit joint.
    linear = Vector3f(0.0f, 0.0f, 0.0f);
    angular = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_KitJoint == nullptr)
        return;
    CompleteFences();
    PhysicsKit::Vec3 force;
    PhysicsKit::Vec3 torque;
    m_KitJoint->getConstraintForce(force, torque);
    linear = Vector3f(force.x, force.y, force.z);
    angular = Vector3f(torque.x, torque.y, torque.z);
}

void Joint::WakeActors()
{
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::RigidActor* actor0 = nullptr;
    PhysicsKit::RigidActor* actor1 = nullptr;
    m_KitJoint->getActors(actor0, actor1);
    WakeActor(actor0);
    WakeActor(actor1);
}

void RegisterJointType()
{
    // Registered as abstract because Create and UpdateFrames are left to the concrete joints.
    RegisterObjectClass<Joint>({ "Joint", "Vorel", "Physics", 57, kAbstractClass });
}
