/*
 * Ties a collider component to one kit shape and keeps that shape in step with the component's
 * state. Create, supplied by the concrete collider, hands geometry to CreateWithGeometry, which
 * attaches the shape to the nearest usable rigidbody's actor or to a static actor made for this
 * collider. m_Shape is the shared state: it is null while no shape exists, and most methods then
 * just store their value for CreateShape to apply later. Filter words on the shape carry the
 * layer, the contact reports wanted and the collider's own address. Pending physics work is
 * completed before shapes are changed.
 */
#include "Runtime/Dynamics/Colliders/Collider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKitQueries.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Collider::s_TypeRecord {};

namespace
{
// Run before a kit shape or actor is changed, so that physics work still pending does not overlap
// the change. Without a manager it does nothing.
void CompleteFences()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
}

bool IsConcave(const PhysicsKit::Geometry& geometry)
{
    return geometry.type == PhysicsKit::kGeometryTriangleMesh || geometry.type == PhysicsKit::kGeometryHeightField;
}

// A dynamic actor's userData is its Rigidbody. Null means a static actor or no actor, and callers
// use this to tell whether the shape sits on a body.
Rigidbody* BodyOfActor(const PhysicsKit::RigidActor* actor)
{
    return actor != nullptr && actor->getType() == PhysicsKit::kActorRigidDynamic ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// An unset reference, or a material without a kit object, falls back to the first material the kit
// knows. The result is still null when the kit has none, and CreateShape then makes no shape.
PhysicsKit::Material* KitMaterialOf(PPtr<PhysicMaterial> reference)
{
    if (PhysicMaterial* material = reference)
    {
        if (material->GetKitMaterial() != nullptr)
            return material->GetKitMaterial();
    }
    PhysicsKit::Material* first = nullptr;
    if (PhysicsKit::Physics* physics = GetKitPhysics())
        physics->getMaterials(&first, 1, 0);
    return first;
}

// The excluded body lets a caller search as if that body were already gone.
bool UsableBody(const Rigidbody* body, const Rigidbody* excluded)
{
    return body != nullptr && body != excluded && body->GetGameObjectPtr() != nullptr && body->GetGameObject().IsActive();
}

void OnLayersChanged(void* receiver, int32_t, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    PhysicsKit::Shape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    CompleteFences();
    PhysicsKit::FilterData simulation = shape->getSimulationFilterData();
    PhysicsKit::FilterData query = shape->getQueryFilterData();
    // The address is split over two 32-bit words: 0x123456780 gives word1 0x23456780 and word3
    // 0x1. CreateShape writes the same layout, so the two places must change together.
    const uint64_t address = reinterpret_cast<uintptr_t>(&collider);
    // Only the layer bits are replaced; the report bits in the rest of word0 survive. word2 is
    // left alone in both sets because the simulation and query values differ there.
    const uint32_t word0 = (simulation.word0 & ~kFilterLayerMask) | (collider.GetGameObject().GetLayer() & kFilterLayerMask);
    for (PhysicsKit::FilterData* words : { &simulation, &query })
    {
        words->word0 = word0;
        words->word1 = uint32_t(address);
        words->word3 = uint32_t(address >> 32);
    }
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
}

void OnForceRecreate(void* receiver, int32_t, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    // Calls Create directly, since CreateIfNeeded would skip a collider that already has a shape.
    if (collider.GetGameObjectPtr() != nullptr && collider.GetGameObject().IsActive() && collider.GetEnabled())
        collider.Create(nullptr);
}
}

Collider::Collider(MemLabelId label)
    : Component(label)
    , m_IgnoreList(kMemPhysics)
{
    const PhysicsManager* manager = GetPhysicsManager();
    m_ContactOffset = manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

Collider::~Collider() = default;

void Collider::CleanupBeforeDestroy()
{
    // Each collider in the list drops its pointer to this one, which would otherwise dangle. The
    // calls edit the other colliders' lists, not the one being walked, so the loop stays valid.
    for (Collider* other : m_IgnoreList)
        other->IgnoreCollision(*this, false);
    m_IgnoreList.clear();
    // A collider destroyed without being deactivated must not leave a shape that names it.
    CleanupShape();
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ForgetCollider(*this);
    Super::CleanupBeforeDestroy();
}

void Collider::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
    {
        CleanupShape();
        return;
    }
    // The flag keeps interest from being added twice when the collider is loaded again while
    // active.
    if (!m_Registered)
    {
        SetTransformInterest(true);
        m_Registered = true;
    }
    // A shape that outlived the load gets the loaded material and trigger state here.
    // CreateIfNeeded then leaves it alone, while a missing shape picks up both inside CreateShape.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateBodyMassDistribution();
}

void Collider::SetTransformInterest(bool interested)
{
    SetColliderTransformInterest(*this, interested);
}

// Indices wrap at 32, so index 33 shares bit 1 with index 1. A negative index gives no bit and so
// matches no mask.
uint32_t SupportedMessageBit(const MessageIdentifier& message)
{
    return message.messageIndex >= 0 ? 1u << (message.messageIndex & 31) : 0u;
}

// Stay is tested first and wins: a mask with both stay and enter returns the stay value alone.
uint32_t Collider::ReportBitsFor(uint32_t supportedMessages)
{
    if (supportedMessages & SupportedMessageBit(kCollisionStay))
        return kFilterReportStay;
    if (supportedMessages & (SupportedMessageBit(kCollisionEnter) | SupportedMessageBit(kCollisionExit)))
        return kFilterReportEnterExit;
    return 0;
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // A shape on a body keeps its bits here, because CreateShape built them from the messages of
    // the collider's and the body's game objects together.
    if (m_Shape == nullptr || GetAttachedRigidbody() != nullptr)
        return;
    CompleteFences();
    if ((mask & SupportedMessageBit(kTriggerStay)) != 0)
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->CopyPairsToStaySetForCollider(*this);
    }
    PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
    // Rebuilds word0 from the new report bits and the old layer, so reports no longer wanted are
    // dropped.
    simulation.word0 = ReportBitsFor(mask) | (simulation.word0 & kFilterLayerMask);
    m_Shape->setSimulationFilterData(simulation);
}

void Collider::Deactivate(int32_t mode)
{
    // Interest is withdrawn only while there is a game object, but the flag is cleared either way
    // so that a later activation registers again.
    if (m_Registered && GetGameObjectPtr() != nullptr)
        SetTransformInterest(false);
    m_Registered = false;
    // A collider deactivated while touching sends no trigger exit; one whose game object is being
    // destroyed (mode 2) leaves its pairs, so that the triggers it was in hear of the loss.
    if (mode != 2)
        RemovePairs();
    CleanupShape();
    Super::Deactivate(mode);
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    GameObject* gameObject = GetGameObjectPtr();
    if (enabled)
    {
        if (gameObject != nullptr && gameObject->IsActive() && !m_Registered)
        {
            SetTransformInterest(true);
            m_Registered = true;
        }
    }
    else
    {
        if (m_Registered)
        {
            SetTransformInterest(false);
            m_Registered = false;
        }
        RemovePairs();
    }
    // Runs for both directions. After disabling, CreateIfNeeded sees the collider as disabled and
    // leaves it without a shape; after enabling, it builds a fresh one if the game object is
    // active.
    CleanupShape();
    CreateIfNeeded();
}

void Collider::RemovePairs()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RemovePairsOfCollider(*this);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    CompleteFences();
    ApplyShapeFlags();
    // A body's mass is worked out again because its set of simulated shapes may just have changed.
    UpdateBodyMassDistribution();
}

// Needs a shape, and one already attached to its actor, since the concave test looks up the body
// through it. Simulation and trigger exclude each other here, while scene queries stay on in both
// cases.
void Collider::ApplyShapeFlags()
{
    uint32_t flags = m_Shape->getFlags();
    if (m_IsTrigger)
    {
        flags &= ~uint32_t(PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeTrigger);
        flags |= PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeTrigger;
    }
    else
    {
        flags &= ~uint32_t(PhysicsKit::kShapeTrigger);
        flags |= PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeSimulation;
        // A moving body cannot simulate concave geometry; it keeps it for queries.
        const Rigidbody* body = BodyOfActor(m_Shape->getActor());
        if (body != nullptr && !body->IsKinematic() && IsConcave(m_Shape->getGeometry()))
            flags &= ~uint32_t(PhysicsKit::kShapeSimulation);
    }
    m_Shape->setFlags(flags);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? BodyOfActor(m_Shape->getActor()) : nullptr;
}

AABB Collider::GetBounds()
{
    // Without a placed shape the result is an empty box at the transform's position, or at the
    // origin when there is no transform.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
    {
        const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    // Transform changes not yet passed to physics are synchronised first if automatic syncing is
    // on; otherwise the bounds could come from an old pose.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAutoSync();
    const PhysicsKit::Bounds bounds = PhysicsKit::getWorldBounds(m_Shape->getGeometry(), PhysicsKit::getGlobalPose(*m_Shape), 1.0f);
    const Vector3f minimum(bounds.minimum.x, bounds.minimum.y, bounds.minimum.z);
    const Vector3f maximum(bounds.maximum.x, bounds.maximum.y, bounds.maximum.z);
    // Turns corners into center and half extents: (1, 0, 0) and (3, 4, 2) give center (2, 2, 1)
    // and extents (1, 2, 1).
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

void Collider::CleanupShape()
{
    if (m_Shape == nullptr)
        return;
    CompleteFences();
    PhysicsKit::RigidActor* actor = m_Shape->getActor();
    // A body's actor belongs to the Rigidbody and may carry other shapes, so only this shape is
    // detached and released. A static actor was made for this collider alone and is released
    // itself.
    if (BodyOfActor(actor) != nullptr)
    {
        actor->detachShape(*m_Shape);
        m_Shape->release();
    }
    else if (actor != nullptr)
        actor->release();
    else
        m_Shape->release();
    // Makes a second call harmless, which matters because deactivation and destruction both come
    // through here.
    m_Shape = nullptr;
}

void Collider::RecreateCollider()
{
    if (m_Shape == nullptr)
        return;
    CleanupShape();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

void Collider::CreateIfActive(const Rigidbody* excluded)
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(excluded);
}

// Compares the current body with the one a new search finds and rebuilds the shape when they
// differ. Two nulls count as equal, so a static collider with no body above it stays as it is.
// Returns true only when it rebuilt.
bool Collider::ReattachIfBodyChanged()
{
    if (m_Shape == nullptr || GetAttachedRigidbody() == FindNewAttachedRigidbody(nullptr))
        return false;
    RecreateCollider();
    return true;
}

// Carries position and rotation but no scale, so a collider has to put the scale into its
// geometry.
void Collider::GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    matrix.SetRotationTranslation(transform.GetPosition(), transform.GetRotation());
}

// The center passes through the full transform, scale included: center (1, 0, 0) under scale 2 at
// the origin lands at (2, 0, 0).
void Collider::CenteredShapeMatrix(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix)
{
    matrix.SetRotationTranslation(transform.TransformPoint(centre), transform.GetRotation());
}

void Collider::PlaceShape(bool forceMassUpdate)
{
    if (m_Shape == nullptr)
        return;
    CompleteFences();
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticPose();
        return;
    }
    Matrix4x4f relative;
    // When the pose is not finite the shape keeps its previous one.
    if (CalculateRelativePose(*body->GetGameObject().QueryTransform(), relative))
        SetLocalPoseOnBody(*m_Shape->getActor(), relative);
    // A collider on the body's own game object moves along with it, so its relative pose normally
    // stays the same and the mass need not be redone. One on another game object may have moved
    // against the body.
    if (forceMassUpdate || &body->GetGameObject() != &GetGameObject())
        body->UpdateMassAndInertia();
}

void Collider::ReplaceGeometry(const PhysicsKit::Geometry& geometry)
{
    if (m_Shape == nullptr)
        return;
    CompleteFences();
    m_Shape->setGeometry(geometry);
    // The body's mass distribution depends on the shape's volume, so it has to follow the new
    // geometry.
    UpdateBodyMassDistribution();
}

void Collider::UpdateStaticPose()
{
    PhysicsKit::RigidActor* actor = m_Shape != nullptr ? m_Shape->getActor() : nullptr;
    if (actor == nullptr)
        return;
    Matrix4x4f matrix;
    // For a static collider the world pose goes into the actor, and the shape's local pose is left
    // alone. Column 3 of the matrix holds the translation.
    GetShapeMatrix(*GetGameObject().QueryTransform(), matrix);
    Quaternionf rotation;
    Matrix4x4ToQuaternion(matrix, &rotation);
    actor->setGlobalPose({ { matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3) }, { rotation.x, rotation.y, rotation.z, rotation.w } });
}

// The collider's own game object comes first, then its ancestors from the nearest up. An unusable
// body does not end the search: if the parent's body is excluded, the grandparent's can still be
// chosen.
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* excluded) const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    Rigidbody* own = static_cast<Rigidbody*>(GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord));
    if (UsableBody(own, excluded))
        return own;
    const Transform* transform = GetGameObject().QueryTransform();
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody* body = static_cast<Rigidbody*>(parent->GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord));
        if (UsableBody(body, excluded))
            return body;
    }
    return nullptr;
}

// On every early return m_Shape stays as the caller left it, so callers clear it beforehand and
// test it afterwards.
void Collider::CreateWithGeometry(const PhysicsKit::Geometry& geometry, const Rigidbody* excluded)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsKit::Scene* scene = GetKitScene();
    if (physics == nullptr || scene == nullptr)
        return;
    CompleteFences();
    Rigidbody* body = FindNewAttachedRigidbody(excluded);
    if (physics->getNbShapes() >= kMaxShapes)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Could not create Collider. You cannot have more than 262143 Colliders enabled in total, including Tree Colliders. Try to disable some "
            "Colliders or merge adjacent Colliders together.");
        return;
    }
    if (body != nullptr)
    {
        // The body enters the scene before its actor is asked for. The actor may still be null,
        // and the collider then stays without a shape.
        body->SetInScene(true);
        PhysicsKit::RigidDynamic* actor = body->GetKitActor();
        if (actor == nullptr)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
            return;
        }
        CreateShape(geometry, *actor, body->GetCollisionDetectionMode(), !body->GetDetectCollisions());
        Matrix4x4f relative;
        // CreateShape makes nothing when no material is found, so the shape is tested before it is
        // placed.
        if (m_Shape != nullptr && CalculateRelativePose(*body->GetGameObject().QueryTransform(), relative))
            SetLocalPoseOnBody(*actor, relative);
        body->UpdateMassAndInertia();
        return;
    }
    PhysicsKit::RigidStatic* actor = physics->createRigidStatic(PhysicsKit::Pose());
    if (actor == nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
        return;
    }
    // Static actors carry no body in userData.
    actor->userData = nullptr;
    CreateShape(geometry, *actor, 0, false);
    UpdateStaticPose();
    // The actor joins the scene after its pose is set, so it does not appear at the default pose
    // first.
    scene->addActor(*actor);
    // The report bits are already on the shape; this call also copies the collider's existing
    // pairs to the stay set when trigger stay is supported.
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

void Collider::CreateShape(const PhysicsKit::Geometry& geometry, PhysicsKit::RigidActor& actor, int32_t detectionMode, bool collisionsDisabled)
{
    PhysicsKit::Material* material = KitMaterialOf(m_Material);
    if (material == nullptr)
        return;
    m_Shape = GetKitPhysics()->createShape(geometry, *material, PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery | 8);
    // The kit shape points back at this collider without owning it, so the shape has to be gone
    // before the collider is.
    m_Shape->userData = this;
    actor.attachShape(*m_Shape);
    // Follows the attach because the flags depend on the actor's body.
    ApplyShapeFlags();

    const Rigidbody* body = BodyOfActor(&actor);
    PhysicsKit::FilterData simulation;
    simulation.word2 = (IsConcave(geometry) ? kFilterConcave : 0u) | (actor.getType() == PhysicsKit::kActorRigidDynamic ? kFilterDynamicActor : kFilterStaticActor);
    // Messages handled on the body's game object count too, so a body is told about contacts of
    // colliders on its children.
    uint32_t messages = GetGameObject().GetSupportedMessages();
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObject().GetSupportedMessages();
    simulation.word0 = ReportBitsFor(messages) | (GetGameObject().GetLayer() & kFilterLayerMask);
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    simulation.word1 = uint32_t(address);
    simulation.word3 = uint32_t(address >> 32);
    PhysicsKit::FilterData query = simulation;
    // The geometry, actor and detection bits in word2 serve simulation alone, so queries get none.
    query.word2 = 0;
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
    m_Shape->setContactOffset(m_ContactOffset);

    // These two edit word2 of the stored simulation data, so they must come after it is written
    // above or their bits would be lost.
    SetCollisionsDisabled(collisionsDisabled);
    SetCollisionDetectionMode(detectionMode);
}

void Collider::SetCollisionsDisabled(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData words = m_Shape->getSimulationFilterData();
    words.word2 = disabled ? (words.word2 | kFilterCollisionsDisabled) : (words.word2 & ~uint32_t(kFilterCollisionsDisabled));
    m_Shape->setSimulationFilterData(words);
}

void Collider::SetCollisionDetectionMode(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData words = m_Shape->getSimulationFilterData();
    // Both bits are cleared first, so going from mode 2 to mode 1 drops the dynamic one. Modes
    // other than 1 and 2 leave both off.
    words.word2 &= ~uint32_t(kFilterContinuous | kFilterContinuousDynamic);
    if (mode == 1)
        words.word2 |= kFilterContinuous;
    else if (mode == 2)
        words.word2 |= kFilterContinuous | kFilterContinuousDynamic;
    m_Shape->setSimulationFilterData(words);
}

void Collider::UpdateBodyMassDistribution()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassAndInertia();
}

// Multiplies the inverse of the body's pose by the shape's world pose: a body at (1, 0, 0) and a
// shape at (3, 0, 0), both unrotated, give (2, 0, 0).
bool Collider::CalculateRelativePose(const Transform& bodyTransform, Matrix4x4f& out) const
{
    Matrix4x4f shape;
    GetShapeMatrix(*GetGameObject().QueryTransform(), shape);
    Matrix4x4f toBody;
    toBody.SetInverseRotationTranslation(bodyTransform.GetPosition(), bodyTransform.GetRotation());
    MultiplyMatrices4x4(toBody, shape, &out);
    // The three upper rows hold rotation and translation. The first value that is not finite logs
    // one error and returns false, so the bad pose does not reach the kit.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
        {
            if (std::isfinite(out.Get(row, column)))
                continue;
            const core::string path = GetHierarchyPathForMessage(const_cast<Collider*>(this));
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. %s", path.c_str());
            return false;
        }
    return true;
}

void Collider::SetLocalPoseOnBody(PhysicsKit::RigidActor&, const Matrix4x4f& matrix)
{
    if (m_Shape == nullptr)
        return;
    Quaternionf rotation;
    Matrix4x4ToQuaternion(matrix, &rotation);
    // Changing the local pose re-attaches the shape, which wakes the body.
    m_Shape->setLocalPose({ { matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3) }, { rotation.x, rotation.y, rotation.z, rotation.w } });
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Setting the Material property is not supported for Colliders of type %s.", GetTypeRecord()->className);
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    CompleteFences();
    // Clearing the material goes through the same fallback as creation, so the shape then takes
    // the kit's first material.
    m_Shape->setMaterial(KitMaterialOf(material));
}

void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    if (m_Shape != nullptr)
    {
        CompleteFences();
        // Writing the words back makes the kit filter this shape's pairs again.
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    }
    // The list is kept sorted by address, because IsIgnoring uses a binary search. Inserting at
    // the lower bound keeps that order, and the presence test prevents duplicates. Only this
    // collider's list changes; the other one's is left as it is.
    Collider** position = std::lower_bound(m_IgnoreList.begin(), m_IgnoreList.end(), &other);
    const bool present = position != m_IgnoreList.end() && *position == &other;
    if (ignore && !present)
        m_IgnoreList.insert(position, &other);
    else if (!ignore && present)
        m_IgnoreList.erase(position);
}

bool Collider::IsIgnoring(const Collider& other) const
{
    return std::binary_search(m_IgnoreList.begin(), m_IgnoreList.end(), const_cast<Collider*>(&other));
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The material is an object reference, so it has to come before the early return that ends a
    // remap pass.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // A collider type without trigger support stores no such field, so its layout goes straight on
    // to m_Enabled.
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)

void Collider::InitializeClass()
{
    // Both callbacks cast the receiver to Collider, so they are registered under the Collider type
    // record.
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kLayersChanged, OnLayersChanged, nullptr);
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kForceRecreateCollider, OnForceRecreate, nullptr);
}

void RegisterColliderType()
{
    ClassCallbacks callbacks;
    // Handing over InitializeClass here is what gets the two message callbacks registered.
    callbacks.initialize = Collider::InitializeClass;
    RegisterObjectClass<Collider>({ "Collider", "", "Physics", 56, kAbstractClass }, callbacks);
}
