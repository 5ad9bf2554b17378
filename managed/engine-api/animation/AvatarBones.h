#pragma once
// The bones of an avatar's description: how a skeleton's bones map to the human body, and each
// bone's rest pose. The animation module's class table looks them up; avatars are built from
// stored data in this system and never described from managed code, so they carry no fields.

namespace VorelEngine
{
struct HumanBone
{
};
struct SkeletonBone
{
};
}
