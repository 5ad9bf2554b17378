/*
 * Declares the engine's messages for code that sends them or registers handlers. The objects are
 * not const because start-up writes messageIndex into them; until then it is -1 and must not be
 * used to look anything up. A new message needs a definition in MessageIdentifiers.cpp as well,
 * and it shifts the index of messages sorted after it, so keep references to identifiers and not
 * their numbers.
 */
#pragma once

#include "Runtime/BaseClasses/Messaging/MessageHandler.h"

// Every engine message, in the order of the areas that send them.

// Game objects
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kCullSceneChanged;
// This and the next carry the component concerned; the two before carry nothing.
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidRemoveComponent;

// Transforms
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;
extern MessageIdentifier kRectTransformRemoved;
extern MessageIdentifier kRectTransformDimensionsChange;

// Cameras and rendering
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kPostRender;
// The only message of this group with a bit in the supported-messages mask.
extern MessageIdentifier kWillRenderObject;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;

// Meshes and sprites
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kDidModifyMeshBounds;
// Carries the mesh, while the other two OnDidModifyMesh messages carry nothing.
extern MessageIdentifier kDidModifyMeshDelete;
extern MessageIdentifier kMeshFilterChanged;
extern MessageIdentifier kSetPolygon2D;
extern MessageIdentifier kSpriteTilingPropertyChange;

// Animation
extern MessageIdentifier kAnimatorMove;
// Takes root motion data and does not reach default handlers.
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidDeleteMotion;
extern MessageIdentifier kDidModifyAvatar;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyOverrideClip;

// Particles
extern MessageIdentifier kParticleCollision;
extern MessageIdentifier kParticleTrigger;
extern MessageIdentifier kParticleSystemStopped;

// Physics
extern MessageIdentifier kTriggerEnter;
extern MessageIdentifier kTriggerExit;
extern MessageIdentifier kTriggerStay;
extern MessageIdentifier kCollisionEnter;
extern MessageIdentifier kCollisionExit;
extern MessageIdentifier kCollisionStay;
extern MessageIdentifier kJointBreak;
// Has a mask bit but is not sent to default handlers.
extern MessageIdentifier kDidVelocityChange;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kForceRecreateCollider;

// 2D physics
extern MessageIdentifier kCollisionEnter2D;
extern MessageIdentifier kCollisionExit2D;
extern MessageIdentifier kCollisionStay2D;
// From here to the end of the group the parameter is the unregistered placeholder type.
extern MessageIdentifier kTriggerEnter2D;
extern MessageIdentifier kTriggerExit2D;
extern MessageIdentifier kTriggerStay2D;
extern MessageIdentifier kJointBreak2D;
extern MessageIdentifier kCompositeColliderAdded;
extern MessageIdentifier kCompositeColliderRemoved;

// Terrain, UI, grids and tile maps
extern MessageIdentifier kTerrainChanged;
// Carries nothing, unlike the terrain message, which passes an int.
extern MessageIdentifier kCanvasHierarchyChanged;
extern MessageIdentifier kCanvasGroupChanged;
extern MessageIdentifier kGridDimensionsChanged;
extern MessageIdentifier kTilemapChanged;
extern MessageIdentifier kTilemapTilePreChange;
extern MessageIdentifier kTilemapTileChanged;

// Application and scene loading
extern MessageIdentifier kApplicationPause;
extern MessageIdentifier kApplicationFocus;
extern MessageIdentifier kApplicationQuit;
extern MessageIdentifier kLevelWasLoaded;
