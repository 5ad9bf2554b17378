/*
 * Finds the transform whose descendants best fit an avatar's skeleton. FindAvatarRoot lists start
 * and everything below it in pre-order, scores each candidate with one of two counters and keeps
 * the best. The path counter carries an unfinished CRC down the recursion through PathHashAppend,
 * while the name counter compares finished hashes of single names.
 */
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"

#include <cstring>

#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
uint32_t NameHash(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
}

void CollectPreOrder(Transform& transform, dynamic_array<Transform*>& order)
{
    order.push_back(&transform);
    for (uint32_t i = 0; i < transform.GetChildCount(); ++i)
        CollectPreOrder(*transform.GetChild(int32_t(i)), order);
}

// Nodes below node k found among the children of transform, each with everything matched below it.
uint32_t SkeletonMatchCount(const Skeleton& skeleton, Transform& transform, uint32_t k, uint32_t state)
{
    const uint32_t childCount = transform.GetChildCount();
    if (childCount == 0)
        return 0;
    // matched is both a count and the child to try first: after two matches the search begins at
    // child 2 and wraps round, so a skipped node costs time but no match.
    uint32_t sum = 0;
    uint32_t matched = 0;
    // Starting at k + 1 relies on the skeleton storing parents before their children.
    for (uint32_t j = k + 1; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != int32_t(k))
            continue;
        // Children stored in skeleton order are found at the first try.
        for (uint32_t i = 0; i < childCount; ++i)
        {
            Transform& child = *transform.GetChild(int32_t((matched + i) % childCount));
            const uint32_t childState = PathHashAppend(state, child.GetName());
            // The complement finishes the hash for this comparison only; childState stays
            // unfinished so that the next level can extend it.
            if (~childState != skeleton.m_ID[j])
                continue;
            sum += 1 + SkeletonMatchCount(skeleton, child, j, childState);
            ++matched;
            break;
        }
    }
    return sum;
}

uint32_t NameMatchCount(const Skeleton& skeleton, const uint32_t* nameIds, Transform& transform)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        const uint32_t hash = NameHash(transform.GetChild(int32_t(i))->GetName());
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
            count += nameIds[n] == hash ? 1 : 0;
    }
    return count;
}
}

uint32_t PathHashAppend(uint32_t state, const char* name)
{
    if (state != kEmptyPathHashState)
        state = Crc32Update(state, "/", 1);
    return Crc32Update(state, name, std::strlen(name));
}

Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIds, Transform& start, bool hierarchyMode)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    candidates.reserve(2 * size_t(skeleton.m_Count));
    CollectPreOrder(start, candidates);

    Transform* best = nullptr;
    // Starting at 0 with a strict comparison keeps best null when nothing matches and leaves ties
    // with the earlier candidate.
    size_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // The candidate itself stands for node 0, so its own name enters no path.
        const size_t score = hierarchyMode ? SkeletonMatchCount(skeleton, *candidates[i], 0, kEmptyPathHashState)
                                           : NameMatchCount(skeleton, nameIds, *candidates[i]);
        if (score > bestScore)
        {
            best = candidates[i];
            bestScore = score;
        }
        // In pre-order no later candidate can match more transforms than follow it.
        if (bestScore >= candidates.size() - i - 1)
            break;
    }
    return best;
}
