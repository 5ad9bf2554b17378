#pragma once

#include <cstdint>

class Transform;
struct Skeleton;

// Finding the transform that plays the avatar root. Skeleton node ids are CRC-32 hashes of each
// bone's path below that root ("Hips", "Hips/Spine", ...); a path hash is carried as an unfinished
// CRC state so that each level continues its parent's.

inline constexpr uint32_t kEmptyPathHashState = 0xffffffffu;

// The state of the path extended by one name ('/' first unless the path is empty); the finished
// hash is ~state.
uint32_t PathHashAppend(uint32_t state, const char* name);

// The transform at or below start whose descendants match the most skeleton nodes: by the
// skeleton's paths when hierarchyMode is set, else by the names of its direct children against
// nameIds (one per skeleton node). Ties go to the first in depth-first pre-order; null when
// nothing matches.
Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIds, Transform& start, bool hierarchyMode);
