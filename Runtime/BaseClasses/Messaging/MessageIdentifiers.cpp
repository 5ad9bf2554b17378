/*
 * Defines the engine's messages as global objects whose constructors add them to the global
 * identifier list before main runs. InitializeMessageIdentifiers later sorts and numbers that
 * list, so the order of the definitions here has no influence on the indexes. Each definition
 * fixes who can receive the message and which parameter type a registered handler must declare.
 * Only addresses of type records are taken, so it does not matter whether those records are filled
 * in yet.
 */
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// The parameter of messages whose class this engine does not build: no handler can match it.
TypeRecord s_UnregisteredClass { nullptr, nullptr, "[UNREGISTERED]", "", "undefined", -1, -1,
    kRuntimeTypeIndexUnassigned, 0, 0, 0, nullptr, 0 };

const TypeRecord* const kNone = nullptr;
// Used instead of kNone because null means "carries nothing" and would match handlers registered
// without a parameter.
const TypeRecord* const kUnregistered = &s_UnregisteredClass;
}

// With options 0 the default handler of a class is not used; a class gets the message only through
// a handler registered for it or for a base class.
MessageIdentifier kLayersChanged("OnLayersChanged", 0, kNone);
MessageIdentifier kCullSceneChanged("OnCullSceneChanged", 0, kNone);
// The data holds a pointer to the component, and a handler must be registered with this same type
// record or it is refused.
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, &Component::s_TypeRecord);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", 0, &Component::s_TypeRecord);

MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", kSendToScripts, kNone);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", kSendToScripts, kNone);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", kSendToScripts, kNone);
MessageIdentifier kRectTransformRemoved("OnRectTransformRemoved", kSendToScripts, kNone);
MessageIdentifier kRectTransformDimensionsChange("OnRectTransformDimensionsChange", kSendToScripts, kNone);

// Script receivers that are disabled are skipped for these three, unlike the transform messages
// above.
MessageIdentifier kPreCull("OnPreCull", kSendToScripts | kDontSendToDisabled, kNone);
MessageIdentifier kPreRender("OnPreRender", kSendToScripts | kDontSendToDisabled, kNone);
MessageIdentifier kPostRender("OnPostRender", kSendToScripts | kDontSendToDisabled, kNone);
// Options 1 | 4 | 8 = 13. The mask bit puts it into the first group, where its name sorts last of
// eleven, at index 10.
MessageIdentifier kWillRenderObject("OnWillRenderObject",
    kSendToScripts | kDontSendToDisabled | kSupportedMessagesMaskBit, kNone);
MessageIdentifier kBecameVisible("OnBecameVisible", kSendToScripts, kNone);
MessageIdentifier kBecameInvisible("OnBecameInvisible", kSendToScripts, kNone);

MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, kNone);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", 0, kNone);
MessageIdentifier kDidModifyMeshDelete("OnDidModifyMeshDelete", 0, &Mesh::s_TypeRecord);
MessageIdentifier kMeshFilterChanged("OnMeshFilterChanged", 0, kNone);
// The data holds a pointer to the polygon and not a copy, so the value must stay alive until the
// handlers have returned.
MessageIdentifier kSetPolygon2D("OnSetPolygon2D", 0, &PlainTypes::Polygon2D);
MessageIdentifier kSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", 0, kUnregistered);

MessageIdentifier kAnimatorMove("OnAnimatorMove",
    kSendToScripts | kDontSendToDisabled | kSupportedMessagesMaskBit, kNone);
// Unlike OnAnimatorMove it carries data and bypasses the default handler, so only handlers
// registered for it see the motion.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, &PlainTypes::RootMotionData);
// Sorts first among the mask messages and so gets index 0. Its int sits in the low 32 bits of the
// data.
MessageIdentifier kAnimatorIK("OnAnimatorIK",
    kSendToScripts | kDontSendToDisabled | kSupportedMessagesMaskBit, &PlainTypes::Int);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, kNone);
MessageIdentifier kDidDeleteMotion("OnDidDeleteMotion", 0, kNone);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, kNone);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, kNone);
MessageIdentifier kDidModifyOverrideClip("OnDidModifyOverrideClip", 0, kNone);

MessageIdentifier kParticleCollision("OnParticleCollision", kSendToScripts, &GameObject::s_TypeRecord);
MessageIdentifier kParticleTrigger("OnParticleTrigger", kSendToScripts, kNone);
MessageIdentifier kParticleSystemStopped("OnParticleSystemStopped", kSendToScripts, kNone);

MessageIdentifier kTriggerEnter("OnTriggerEnter", kSendToScripts, &Collider::s_TypeRecord);
MessageIdentifier kTriggerExit("OnTriggerExit", kSendToScripts, &Collider::s_TypeRecord);
// Of the three trigger messages this alone has a mask bit. Giving one to the others would renumber
// the messages and change the supported count.
MessageIdentifier kTriggerStay("OnTriggerStay", kSendToScripts | kSupportedMessagesMaskBit, &Collider::s_TypeRecord);
MessageIdentifier kCollisionEnter("OnCollisionEnter", kSendToScripts | kSupportedMessagesMaskBit, &PlainTypes::Collision);
MessageIdentifier kCollisionExit("OnCollisionExit", kSendToScripts | kSupportedMessagesMaskBit, &PlainTypes::Collision);
MessageIdentifier kCollisionStay("OnCollisionStay", kSendToScripts | kSupportedMessagesMaskBit, &PlainTypes::Collision);
// The float is stored by its bits: 1.0f becomes 0x3F800000 in the low half, and the high half
// stays zero. Read it back as float, not as an integer.
MessageIdentifier kJointBreak("OnJointBreak", kSendToScripts, &PlainTypes::Float);
// Options 4 | 8 = 12: it has a mask bit but lacks kSendToScripts, so the default handler never
// gets it.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", kDontSendToDisabled | kSupportedMessagesMaskBit,
    &PlainTypes::Vector3f);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kSendToScripts, &PlainTypes::MonoObject);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, kNone);

// Collision2D is a different record from Collision, so a handler written for the 3D messages
// cannot be registered for these.
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", kSendToScripts | kSupportedMessagesMaskBit,
    &PlainTypes::Collision2D);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", kSendToScripts | kSupportedMessagesMaskBit,
    &PlainTypes::Collision2D);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", kSendToScripts | kSupportedMessagesMaskBit,
    &PlainTypes::Collision2D);
// A handler registered with a real parameter type is reported as a mismatch and not called for
// these messages.
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", kSendToScripts, kUnregistered);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", kSendToScripts, kUnregistered);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", kSendToScripts, kUnregistered);
MessageIdentifier kJointBreak2D("OnJointBreak2D", kSendToScripts, kUnregistered);
MessageIdentifier kCompositeColliderAdded("OnCompositeColliderAdded", 0, kUnregistered);
MessageIdentifier kCompositeColliderRemoved("OnCompositeColliderRemoved", 0, kUnregistered);

// Engine handlers take a plain int; the class name is an extra for the script side. A second
// definition without that name would be reported as a conflict.
MessageIdentifier kTerrainChanged("OnTerrainChanged", kSendToScripts, &PlainTypes::Int, "TerrainChangedFlags");
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", kSendToScripts, kNone);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", kSendToScripts, kNone);
MessageIdentifier kGridDimensionsChanged("OnGridDimensionsChanged", 0, kNone);
MessageIdentifier kTilemapChanged("OnTilemapChanged", 0, kUnregistered);
MessageIdentifier kTilemapTilePreChange("kOnTilemapTilePreChange", 0, kUnregistered);
MessageIdentifier kTilemapTileChanged("kOnTilemapTileChanged", 0, kUnregistered);

// The bool occupies one byte of the data; SetData clears the other bytes first.
MessageIdentifier kApplicationPause("OnApplicationPause", kSendToScripts, &PlainTypes::Bool);
MessageIdentifier kApplicationFocus("OnApplicationFocus", kSendToScripts, &PlainTypes::Bool);
MessageIdentifier kApplicationQuit("OnApplicationQuit", kSendToScripts, kNone);
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kSendToScripts, &PlainTypes::Int);
