/*
 * Registers two value types without fields or methods, so that the animation module's class table
 * has an entry for each.
 */
#include "managed/engine-api/animation/AvatarBones.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/animation/Animator.h"

ORVANE_CLASS(VorelEngine::HumanBone, "VorelEngine", "HumanBone", kAnimationModule, System::ValueType) {}

ORVANE_CLASS(VorelEngine::SkeletonBone, "VorelEngine", "SkeletonBone", kAnimationModule, System::ValueType) {}
