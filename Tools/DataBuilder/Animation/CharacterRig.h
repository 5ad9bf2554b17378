#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3f.h"

class AnimationClip;

// The skeleton every skinned figure of the game shares. Its root bone, Hips, sits under the
// figure's "Body" (the object the actor controller bobs and turns), and the actor controller's
// Idle and Walk clips drive the bones by their paths below the animated object. In the rest pose
// no bone is rotated, the arms hang down and the figure faces +z with its feet at Body's origin.
struct CharacterBone
{
    const char* name;
    int32_t parent;     // an earlier bone; -1 for the root, whose parent is Body
    Vector3f position;  // under the parent
};
const std::vector<CharacterBone>& GetCharacterSkeleton();
int32_t GetCharacterBoneCount();
// "Body/Hips/..." from the animated object down to the bone.
std::string GetCharacterBonePath(int32_t bone);
// Where the bone rests in Body's space.
Vector3f GetCharacterBoneRestPosition(int32_t bone);

enum CharacterGait
{
    kCharacterIdle,  // breathing and a slight sway of the arms
    kCharacterWalk,  // two steps a clip: legs and arms swing in opposition, knees and elbows bend
};
// Adds the bones' rotation curves of the gait to a clip of seconds; the caller builds the clip.
void AddCharacterBoneCurves(AnimationClip& clip, CharacterGait gait, float seconds);

// One box of a figure's skin in Body's rest space: its lower corners follow the low weights, its
// upper ones the high weights (up to four bones each), and it draws with the material of its slot.
struct CharacterSkinBox
{
    int32_t slot = 0;
    Vector3f center { 0, 0, 0 };
    Vector3f size { 0, 0, 0 };
    BoneWeights4 low {};
    BoneWeights4 high {};
};

// The cause a box cannot be skinned for, or empty: a bone index outside the skeleton, a weight
// below 0, or an end's weights not adding up to 1.
std::string CheckCharacterSkinBox(const CharacterSkinBox& box);

// Fills a new mesh with the boxes (flat-shaded, one submesh per slot up to the highest used),
// their bone weights, one bind pose per bone of the skeleton and the bones' path hashes. False,
// with cause, when there is no box or one fails CheckCharacterSkinBox.
bool FillCharacterMesh(Mesh& mesh, const std::vector<CharacterSkinBox>& boxes, std::string& cause);
// Submeshes FillCharacterMesh makes for the boxes.
int32_t CountCharacterSlots(const std::vector<CharacterSkinBox>& boxes);
