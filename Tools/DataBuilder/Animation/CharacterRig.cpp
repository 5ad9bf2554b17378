/*
 * Turns one fixed table of 15 bones into the two things a skinned figure needs: rotation curves
 * for a clip and a mesh weighted to the bones. A bone's position in that table is its number
 * everywhere: in parents, box weights, bind poses and name hashes. Clip and mesh meet through the
 * bone's path, written as text into the curves and as a CRC-32 into the mesh, so both take it from
 * GetCharacterBonePath. FillCharacterMesh checks the boxes first, then gathers vertices and
 * indices by material slot, and hands them to the mesh at the end.
 */
#include "Tools/DataBuilder/Animation/CharacterRig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/Crc32.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
const char* const kBodyName = "Body";
// Intervals rather than keys: SwingCurve writes one more, so a swing of one cycle gets nine keys,
// 45 degrees of phase apart.
const int32_t kCurveKeys = 8;
// An end whose weights add up to between about 0.99 and 1.01 passes, and its weights go into the
// mesh without being scaled to 1.
const float kWeightSumTolerance = 0.01f;

// A bone's swing about one axis over a clip, in degrees: offset + amplitude x sin(2 pi (cycles f + phase)).
struct BoneSwing
{
    const char* bone;
    // Must have length 1, as SwingCurve multiplies it by sin(a / 2) and a longer or shorter axis
    // would not give a unit quaternion.
    Vector3f axis;
    float offset;
    // The swing reaches this far to both sides of the offset: LegLowerL with -22 and 18 moves
    // between -40 and -4 degrees, so the knee does not bend past straight.
    float amplitude;
    // A whole number makes the last key equal the first, so that a looping clip has no jump.
    float cycles;
    float phase;  // in cycles
};

// The walk takes one stride a clip (a step of each foot, as Body's bob gives two a clip); the
// arms swing against the legs, the lower legs and arms bend more while they swing forward.
const BoneSwing kWalkSwings[] = {
    { "LegUpperL", Vector3f(1, 0, 0), 0.0f, 28.0f, 1.0f, 0.0f },
    { "LegUpperR", Vector3f(1, 0, 0), 0.0f, 28.0f, 1.0f, 0.5f },
    { "LegLowerL", Vector3f(1, 0, 0), -22.0f, 18.0f, 1.0f, 0.75f },
    { "LegLowerR", Vector3f(1, 0, 0), -22.0f, 18.0f, 1.0f, 0.25f },
    { "FootL", Vector3f(1, 0, 0), 0.0f, 10.0f, 1.0f, 0.0f },
    { "FootR", Vector3f(1, 0, 0), 0.0f, 10.0f, 1.0f, 0.5f },
    { "ArmUpperL", Vector3f(1, 0, 0), 0.0f, 30.0f, 1.0f, 0.5f },
    { "ArmUpperR", Vector3f(1, 0, 0), 0.0f, 30.0f, 1.0f, 0.0f },
    { "ArmLowerL", Vector3f(1, 0, 0), 25.0f, 12.0f, 1.0f, 0.5f },
    { "ArmLowerR", Vector3f(1, 0, 0), 25.0f, 12.0f, 1.0f, 0.0f },
    { "Hips", Vector3f(0, 1, 0), 0.0f, 6.0f, 1.0f, 0.0f },
    { "Chest", Vector3f(0, 1, 0), 0.0f, 8.0f, 1.0f, 0.5f },
};

// The right upper arm has the left one's offset and amplitude negated, which makes them mirror
// images about z: the left swings between -6 and -2 degrees while the right swings between 6 and
// 2.
const BoneSwing kIdleSwings[] = {
    { "Chest", Vector3f(1, 0, 0), 0.0f, 2.5f, 1.0f, 0.0f },
    { "Head", Vector3f(1, 0, 0), 0.0f, 2.0f, 1.0f, 0.25f },
    { "ArmUpperL", Vector3f(0, 0, 1), -4.0f, 2.0f, 1.0f, 0.0f },
    { "ArmUpperR", Vector3f(0, 0, 1), 4.0f, -2.0f, 1.0f, 0.0f },
    { "ArmLowerL", Vector3f(1, 0, 0), 8.0f, 3.0f, 1.0f, 0.0f },
    { "ArmLowerR", Vector3f(1, 0, 0), 8.0f, 3.0f, 1.0f, 0.0f },
};

int32_t FindBone(const char* name)
{
    const std::vector<CharacterBone>& skeleton = GetCharacterSkeleton();
    for (size_t bone = 0; bone < skeleton.size(); ++bone)
    {
        // The std::string makes this a comparison of the text; two bare char pointers would
        // compare addresses.
        if (std::string(skeleton[bone].name) == name)
            return static_cast<int32_t>(bone);
    }
    return -1;
}

// A rotation curve of the swing over seconds, each key with its slope by time.
AnimationCurveQuat SwingCurve(const BoneSwing& swing, float seconds)
{
    AnimationCurveQuat curve;
    // Runs up to and including kCurveKeys, so the last key falls exactly at the clip's end.
    for (int32_t key = 0; key <= kCurveKeys; ++key)
    {
        const float fraction = float(key) / float(kCurveKeys);
        const float phase = 2.0f * kPi * (swing.cycles * fraction + swing.phase);
        const float degrees = swing.offset + swing.amplitude * std::sin(phase);
        // The derivative of the line above by time: the fraction grows by 1 / seconds, hence the
        // division, and seconds must not be 0. With amplitude 28, one cycle and a clip of 1
        // second, the first key turns at 28 x 2 pi, about 176 degrees a second.
        const float degreesPerSecond = swing.amplitude * 2.0f * kPi * swing.cycles * std::cos(phase) / seconds;
        // About a unit axis: (axis sin(a / 2), cos(a / 2)), and its derivative by time.
        const float half = 0.5f * degrees * kPi / 180.0f;
        const float halfRate = 0.5f * degreesPerSecond * kPi / 180.0f;
        const Vector3f& axis = swing.axis;
        KeyframeTpl<Quaternionf> frame(fraction * seconds, Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)));
        // Chain rule: sin(half) changes by cos(half) x halfRate, and cos(half) by -sin(half) x
        // halfRate in the w of the slope below.
        const float along = std::cos(half) * halfRate;
        // The same slope on both sides keeps the motion smooth through the key.
        frame.inSlope = frame.outSlope = Quaternionf(axis.x * along, axis.y * along, axis.z * along, -std::sin(half) * halfRate);
        curve.m_Curve.push_back(frame);
    }
    return curve;
}

// The weights of a box end, or an empty text when they are sound.
std::string CheckWeights(const BoneWeights4& weights, const char* end)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Tested before the sum, since weights of 1.5 and -0.5 add up to 1 and would pass there.
        if (weights.weight[i] < 0.0f)
            return std::string("a weight of the box's ") + end + " end is below 0";
        // An unused entry may hold any bone index; Sorted replaces it with 0 later.
        if (weights.weight[i] == 0.0f)
            continue;
        if (weights.boneIndex[i] < 0 || weights.boneIndex[i] >= GetCharacterBoneCount())
            return "bone " + std::to_string(weights.boneIndex[i]) + " is beyond the skeleton of " + std::to_string(GetCharacterBoneCount()) + " bones (0 to "
                + std::to_string(GetCharacterBoneCount() - 1) + ")";
        sum += weights.weight[i];
    }
    if (std::fabs(sum - 1.0f) > kWeightSumTolerance)
        return std::string("the weights of the box's ") + end + " end add up to " + std::to_string(sum) + ", not 1";
    return std::string();
}

// Heaviest first, as the skinning reads the first weights when it uses fewer than four.
BoneWeights4 Sorted(BoneWeights4 weights)
{
    // Sorts the entry numbers rather than the weights, so that each weight and its bone index move
    // together. Weights 0.1, 0.2, 0.3, 0.4 on bones 1, 2, 3, 6 come out as 0.4 on bone 6 first and
    // 0.1 on bone 1 last; equal weights keep their order.
    int32_t order[4] = { 0, 1, 2, 3 };
    std::stable_sort(order, order + 4, [&weights](int32_t a, int32_t b) { return weights.weight[a] > weights.weight[b]; });
    BoneWeights4 sorted {};
    for (int32_t i = 0; i < 4; ++i)
    {
        sorted.weight[i] = weights.weight[order[i]];
        // An entry without weight gets bone 0, so that no index beyond the skeleton, which
        // CheckWeights lets through here, reaches the mesh.
        sorted.boneIndex[i] = sorted.weight[i] > 0.0f ? weights.boneIndex[order[i]] : 0;
    }
    return sorted;
}

uint32_t PathHash(const std::string& path)
{
    return Crc32End(Crc32Update(Crc32Begin(), path.c_str(), path.size()));
}

MinMaxAABB EmptyBox()
{
    // Inside out on purpose: the first point given to Encapsulate becomes both the minimum and the
    // maximum.
    const float infinity = __builtin_inff();
    return MinMaxAABB(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
}

void Encapsulate(MinMaxAABB& box, const Vector3f& point)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, point.x), std::min(box.m_Min.y, point.y), std::min(box.m_Min.z, point.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, point.x), std::max(box.m_Max.y, point.y), std::max(box.m_Max.z, point.z));
}

AABB ToCenterExtent(const MinMaxAABB& box)
{
    // The extent is half the size: 0.8 to 1.2 gives centre 1.0 and extent 0.2. A box still empty
    // must not come here, as infinity minus infinity is not a number.
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// Positions, normals and texture coordinates, as the built-in meshes lay them out.
VertexChannelsInfo CharacterVertexLayout()
{
    VertexChannelsInfo layout = {};
    // The offsets follow from floats of 4 bytes: 12 for the position, 12 for the normal, 8 for the
    // texture coordinate. FillCharacterMesh passes PrimitiveVertex records as raw bytes, so their
    // layout has to match this one.
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelNormal] = ChannelInfo { 0, 12, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo { 0, 24, kChannelFormatFloat32, 2 };
    return layout;
}
}

// Built on the first call and shared by reference afterwards. Parents are given by position, so a
// bone inserted in the middle shifts the later numbers, here and in the weights of the skin boxes.
const std::vector<CharacterBone>& GetCharacterSkeleton()
{
    // Left is -x, as the figure faces +z.
    static const std::vector<CharacterBone> s_Skeleton = {
        { "Hips", -1, Vector3f(0, 0.95f, 0) },
        { "Chest", 0, Vector3f(0, 0.3f, 0) },
        { "Head", 1, Vector3f(0, 0.3f, 0) },
        { "ArmUpperL", 1, Vector3f(-0.26f, 0.24f, 0) },
        { "ArmLowerL", 3, Vector3f(0, -0.3f, 0) },
        { "HandL", 4, Vector3f(0, -0.26f, 0) },
        { "ArmUpperR", 1, Vector3f(0.26f, 0.24f, 0) },
        { "ArmLowerR", 6, Vector3f(0, -0.3f, 0) },
        { "HandR", 7, Vector3f(0, -0.26f, 0) },
        { "LegUpperL", 0, Vector3f(-0.11f, -0.04f, 0) },
        { "LegLowerL", 9, Vector3f(0, -0.43f, 0) },
        { "FootL", 10, Vector3f(0, -0.4f, 0) },
        { "LegUpperR", 0, Vector3f(0.11f, -0.04f, 0) },
        { "LegLowerR", 12, Vector3f(0, -0.43f, 0) },
        { "FootR", 13, Vector3f(0, -0.4f, 0) },
    };
    return s_Skeleton;
}

int32_t GetCharacterBoneCount()
{
    return static_cast<int32_t>(GetCharacterSkeleton().size());
}

std::string GetCharacterBonePath(int32_t bone)
{
    const std::vector<CharacterBone>& skeleton = GetCharacterSkeleton();
    std::string path;
    // Climbs from the bone to the root and puts each name in front of what is there, with a slash
    // only once there is something to separate.
    for (int32_t at = bone; at >= 0; at = skeleton[at].parent)
        path = std::string(skeleton[at].name) + (path.empty() ? "" : "/") + path;
    return std::string(kBodyName) + "/" + path;
}

Vector3f GetCharacterBoneRestPosition(int32_t bone)
{
    const std::vector<CharacterBone>& skeleton = GetCharacterSkeleton();
    Vector3f position(0, 0, 0);
    // Plain addition is enough because no bone is rotated at rest. For FootR the heights are 0.95
    // - 0.04 - 0.43 - 0.4 = 0.08.
    for (int32_t at = bone; at >= 0; at = skeleton[at].parent)
        position += skeleton[at].position;
    return position;
}

void AddCharacterBoneCurves(AnimationClip& clip, CharacterGait gait, float seconds)
{
    // Any gait other than the walk takes the idle swings, and the count below must choose by the
    // same test.
    const BoneSwing* first = gait == kCharacterWalk ? kWalkSwings : kIdleSwings;
    const size_t count = gait == kCharacterWalk ? std::size(kWalkSwings) : std::size(kIdleSwings);
    for (size_t i = 0; i < count; ++i)
        clip.AddRotationCurve(SwingCurve(first[i], seconds), GetCharacterBonePath(FindBone(first[i].bone)).c_str());
}

std::string CheckCharacterSkinBox(const CharacterSkinBox& box)
{
    // The tests run from slot to size to low to high end, and the first that fails gives the
    // cause.
    if (box.slot < 0)
        return "a box's material slot is 0 or more";
    if (box.size.x <= 0.0f || box.size.y <= 0.0f || box.size.z <= 0.0f)
        return "a box's size is above 0 on every axis";
    const std::string low = CheckWeights(box.low, "low");
    return low.empty() ? CheckWeights(box.high, "high") : low;
}

int32_t CountCharacterSlots(const std::vector<CharacterSkinBox>& boxes)
{
    int32_t slots = 0;
    // Counts up to the highest slot, gaps included: boxes in slots 0 and 2 give 3, no boxes give
    // 0.
    for (const CharacterSkinBox& box : boxes)
        slots = std::max(slots, box.slot + 1);
    return slots;
}

bool FillCharacterMesh(Mesh& mesh, const std::vector<CharacterSkinBox>& boxes, std::string& cause)
{
    if (boxes.empty())
        return (cause = "a figure's skin needs at least one box"), false;
    // Every box is checked before the mesh is touched, so a bad one leaves the mesh unfilled. The
    // slots used as positions below are thereby known not to be negative.
    for (const CharacterSkinBox& box : boxes)
    {
        cause = CheckCharacterSkinBox(box);
        if (!cause.empty())
            return false;
    }
    const PrimitiveGeometry cube = MakePrimitiveGeometry(kPrimitiveCube);
    std::vector<PrimitiveVertex> vertices;
    std::vector<BoneWeights4> skin;
    std::vector<std::vector<uint16_t> > slotIndices(size_t(CountCharacterSlots(boxes)));
    for (const CharacterSkinBox& box : boxes)
    {
        // The cube's indices start at 0, so each box adds the number of vertices before it: index
        // 5 of the second box becomes 24 + 5 = 29.
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        for (PrimitiveVertex vertex : cube.vertices)
        {
            // Has to be read before the position is overwritten: in a box of centre 1 and height
            // 0.4, a corner at -0.5 ends up at 0.8 and would then count as upper.
            const bool upper = vertex.position[1] > 0.0f;
            vertex.position[0] = box.center.x + vertex.position[0] * box.size.x;
            vertex.position[1] = box.center.y + vertex.position[1] * box.size.y;
            vertex.position[2] = box.center.z + vertex.position[2] * box.size.z;
            vertices.push_back(vertex);
            // One entry for each vertex, in the same order, as SetBoneWeights receives them
            // without any indices.
            skin.push_back(Sorted(upper ? box.high : box.low));
        }
        for (uint16_t index : cube.indices)
            slotIndices[size_t(box.slot)].push_back(uint16_t(base + index));
    }

    mesh.SetName("Figure");
    mesh.SetVertexData(CharacterVertexLayout(), vertices.data(), static_cast<uint32_t>(vertices.size()));
    std::vector<uint16_t> indices;
    std::vector<SubMesh> subMeshes;
    MinMaxAABB whole = EmptyBox();
    // A slot without boxes still gets a submesh, with no indices, so that the submesh number stays
    // equal to the slot number.
    for (const std::vector<uint16_t>& slot : slotIndices)
    {
        SubMesh subMesh;
        // In bytes, and taken before this slot's indices are appended: after 36 indices of 16 bits
        // it is 72.
        subMesh.firstByte = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
        subMesh.indexCount = static_cast<uint32_t>(slot.size());
        MinMaxAABB box = EmptyBox();
        uint16_t lowest = slot.empty() ? 0 : *std::min_element(slot.begin(), slot.end());
        uint16_t highest = slot.empty() ? 0 : *std::max_element(slot.begin(), slot.end());
        for (uint16_t index : slot)
            Encapsulate(box, Vector3f(vertices[index].position[0], vertices[index].position[1], vertices[index].position[2]));
        subMesh.firstVertex = lowest;
        // A span, not a count of the vertices used: with boxes in slots 0, 1 and 0, slot 0 spans
        // vertices 0 to 71 and includes the 24 of slot 1.
        subMesh.vertexCount = slot.empty() ? 0 : uint32_t(highest - lowest + 1);
        subMesh.localAABB = slot.empty() ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)) : ToCenterExtent(box);
        // The infinite corners of an empty slot's box would make the whole mesh's bounds infinite.
        if (!slot.empty())
        {
            Encapsulate(whole, box.m_Min);
            Encapsulate(whole, box.m_Max);
        }
        indices.insert(indices.end(), slot.begin(), slot.end());
        subMeshes.push_back(subMesh);
    }
    mesh.SetIndexData(kIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), subMeshes.data(), static_cast<int32_t>(subMeshes.size()));
    mesh.SetBoneWeights(skin.data(), static_cast<uint32_t>(skin.size()));
    // Bones rest unrotated, so each bind pose only brings Body's space to the bone's origin.
    for (int32_t bone = 0; bone < GetCharacterBoneCount(); ++bone)
    {
        const Vector3f rest = GetCharacterBoneRestPosition(bone);
        Matrix4x4f bindPose = Matrix4x4f::identity;
        bindPose.SetTranslate(Vector3f(-rest.x, -rest.y, -rest.z));
        // Poses and hashes are appended in bone order, which is what ties them to the weights'
        // bone indices; the mesh must therefore arrive without any.
        mesh.GetSharedData().bindPose.push_back(bindPose);
        mesh.m_BoneNameHashes.push_back(PathHash(GetCharacterBonePath(bone)));
    }
    mesh.m_RootBoneNameHash = PathHash(GetCharacterBonePath(0));
    mesh.SetBounds(ToCenterExtent(whole));
    return true;
}
