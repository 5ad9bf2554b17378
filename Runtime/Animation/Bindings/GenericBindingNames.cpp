/*
 * Generates a fixed list of names and finds a name's position in it from its CRC-32.
 * BuildGenericBindingNames writes the names group by group, in the order motion, goals, muscles,
 * fingers and translation, then hashes each one into s_Lookup. The position is the result callers
 * get, so reordering a table or a loop changes the indices. Names, lookup table and built flag are
 * shared static state without a lock, so building and destroying must not overlap with lookups.
 */
#include "Runtime/Animation/Bindings/GenericBindingNames.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const char* const kBoneNames[] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine", "Chest",
    "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
};

// Positions in kBoneNames: left foot, right foot, left hand, right hand. Reordering the bone names
// would silently change these and kTDoFBones.
const int kGoalBones[] = {5, 6, 18, 19};

const char* const kMuscleNames[] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right", "UpperChest Twist Left-Right",
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right",
    "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close",
    "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out",
    "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out",
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out",
};
// The finger names start at 14 motion + 28 goal + 55 muscle names = 97, so one muscle more or less
// would shift all later indices.
static_assert(sizeof(kMuscleNames) / sizeof(kMuscleNames[0]) == 55);

const char* const kFingerNames[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerDoFNames[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// Spine to head, then left leg, right leg, left arm and right arm. These 21 bones with three axes
// each fill indices 137 to 199; hips, eyes and jaw have no entry.
const int kTDoFBones[] = {7, 8, 9, 10, 11, 1, 3, 5, 20, 2, 4, 6, 21, 12, 14, 16, 18, 13, 15, 17, 19};

const char* const kMotionNames[] = {
    "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
    "RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w",
};

struct NameHash
{
    uint32_t index;
    uint32_t hash;
};

dynamic_array<core::string> s_Names(kMemDynamicArray);
NameHash s_Lookup[kGenericBindingNameCount];
bool s_Built = false;

// Stores one formatted name at index and moves index on. snprintf returns the untruncated length,
// which is used as the string's size, so a name must stay below 64 characters.
template<class... Args>
void AddName(int& index, const char* format, Args... args)
{
    char name[64];
    const int length = snprintf(name, sizeof(name), format, args...);
    s_Names[index++] = core::string(name, static_cast<size_t>(length), kMemDynamicArray);
}
}

void BuildGenericBindingNames()
{
    // Dropping the old names first lets the build run again without a destroy in between.
    s_Names.clear_dealloc();
    s_Names.resize_initialized(kGenericBindingNameCount, core::string(kMemDynamicArray));
    int index = 0;
    for (const char* name : kMotionNames)
        AddName(index, "%s", name);
    // Seven names per goal, three for T and four for Q, so the left foot takes 14 to 20 and the
    // right hand ends at 41.
    for (int bone : kGoalBones)
    {
        for (const char* axis : {"x", "y", "z"})
            AddName(index, "%sT.%s", kBoneNames[bone], axis);
        for (const char* axis : {"x", "y", "z", "w"})
            AddName(index, "%sQ.%s", kBoneNames[bone], axis);
    }
    for (const char* name : kMuscleNames)
        AddName(index, "%s", name);
    // Two hands, five fingers and four degrees give 40 names: the left hand starts at 97 and the
    // right at 117.
    for (const char* hand : {"LeftHand", "RightHand"})
    {
        for (const char* finger : kFingerNames)
        {
            for (const char* degree : kFingerDoFNames)
                AddName(index, "%s.%s.%s", hand, finger, degree);
        }
    }
    for (int bone : kTDoFBones)
    {
        for (const char* axis : {"x", "y", "z"})
            AddName(index, "%sTDOF.%s", kBoneNames[bone], axis);
    }

    for (uint32_t i = 0; i < kGenericBindingNameCount; ++i)
    {
        const core::string& name = s_Names[i];
        s_Lookup[i] = NameHash { i, Crc32End(Crc32Update(Crc32Begin(), name.c_str(), name.size())) };
    }
    // Sorting moves entries away from their name's position, which is why each entry carries its
    // index.
    std::sort(s_Lookup, s_Lookup + kGenericBindingNameCount, [](const NameHash& a, const NameHash& b) { return a.hash < b.hash; });
    s_Built = true;
}

void DestroyGenericBindingNames()
{
    s_Names.clear_dealloc();
    // The lookup table keeps its old contents, so this flag is what makes later lookups return -1.
    s_Built = false;
}

int32_t GetGenericBindingIndex(uint32_t hash)
{
    if (!s_Built)
        return -1;
    for (const NameHash& entry : s_Lookup)
    {
        if (entry.hash == hash)
            return static_cast<int32_t>(entry.index);
    }
    return -1;
}
