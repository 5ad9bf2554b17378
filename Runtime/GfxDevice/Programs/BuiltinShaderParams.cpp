/*
 * Maps built-in shader parameter names to fixed indices and back, and works out where per-draw
 * parameters sit in a constant buffer. A parameter's index is its position in one of the name
 * arrays; lookups by name go through sorted tables, built on first use, that also hold older
 * aliases and the base names of arrays. PerDrawLayout is fed one buffer at a time: Reset, then
 * SetSize, then AddMember for each member. It fills a map of 16-byte rows and keeps the first
 * error a member causes. ComputeGroupOffsets then turns that map into one start offset for each
 * parameter group.
 */
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
struct NameIndex
{
    const char* name;
    int32_t index;
};

// A run of consecutive indices that can also be looked up by its name without the number.
struct NameArray
{
    const char* name;
    int32_t firstIndex;
    int32_t count;
};

// The position is the index, and the alias and array tables below refer to it by number. Inserting
// or moving a name shifts the ones after it, so those numbers must change too. The 120 names here
// exactly fill kMaxCounted.
const char* const kVectorNames[] = {
    "vorel_LightColor0", "vorel_LightColor1", "vorel_LightColor2", "vorel_LightColor3",
    "vorel_LightColor4", "vorel_LightColor5", "vorel_LightColor6", "vorel_LightColor7",
    "vorel_LightPosition0", "vorel_LightPosition1", "vorel_LightPosition2", "vorel_LightPosition3",
    "vorel_LightPosition4", "vorel_LightPosition5", "vorel_LightPosition6", "vorel_LightPosition7",
    "vorel_SpotDirection0", "vorel_SpotDirection1", "vorel_SpotDirection2", "vorel_SpotDirection3",
    "vorel_SpotDirection4", "vorel_SpotDirection5", "vorel_SpotDirection6", "vorel_SpotDirection7",
    "vorel_LightAtten0", "vorel_LightAtten1", "vorel_LightAtten2", "vorel_LightAtten3",
    "vorel_LightAtten4", "vorel_LightAtten5", "vorel_LightAtten6", "vorel_LightAtten7",
    "vorel_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "vorel_WorldTransformParams", "_ProjectionParams", "_ScreenParams",
    "_ZBufferParams", "vorel_OrthoParams", "_LightPositionRange", "_LightProjectionParams",
    "vorel_Ambient", "vorel_LightmapFade", "vorel_OcclusionMaskSelector", "vorel_ProbesOcclusion",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "vorel_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "vorel_ShadowSplitSpheres0", "vorel_ShadowSplitSpheres1", "vorel_ShadowSplitSpheres2", "vorel_ShadowSplitSpheres3",
    "vorel_ShadowSplitSqRadii", "vorel_ShadowCascadeScales", "vorel_ShadowFadeCenterAndType", "vorel_ShadowColor",
    "vorel_LODFade", "vorel_LightmapST", "vorel_DynamicLightmapST", "vorel_SHAr",
    "vorel_SHAg", "vorel_SHAb", "vorel_SHBr", "vorel_SHBg",
    "vorel_SHBb", "vorel_SHC", "_Time", "_LastTime",
    "_SinTime", "_CosTime", "_PiTime", "vorel_DeltaTime",
    "vorel_4LightPosX0", "vorel_4LightPosY0", "vorel_4LightPosZ0", "vorel_4LightAtten0",
    "vorel_FogStart", "vorel_FogEnd", "vorel_FogDensity", "vorel_FogColor",
    "vorel_FogParams", "vorel_CameraWorldClipPlanes0", "vorel_CameraWorldClipPlanes1", "vorel_CameraWorldClipPlanes2",
    "vorel_CameraWorldClipPlanes3", "vorel_CameraWorldClipPlanes4", "vorel_CameraWorldClipPlanes5", "vorel_AmbientSky",
    "vorel_AmbientEquator", "vorel_AmbientGround", "vorel_IndirectSpecColor", "vorel_SpecCube0_HDR",
    "vorel_SpecCube0_BoxMax", "vorel_SpecCube0_BoxMin", "vorel_SpecCube0_ProbePosition", "vorel_SpecCube1_HDR",
    "vorel_SpecCube1_BoxMax", "vorel_SpecCube1_BoxMin", "vorel_SpecCube1_ProbePosition", "vorel_BillboardNormal",
    "vorel_BillboardTangent", "vorel_BillboardCameraParams", "vorel_ProbeVolumeMin", "vorel_ProbeVolumeSizeInv",
    "vorel_ProbeVolumeParams", "vorel_StereoEyeIndex", "vorel_LightIndicesOffsetAndCount", "vorel_4LightIndices0",
    "vorel_4LightIndices1", "vorel_ReflectionProbeIndicesOffsetAndCount", "vorel_MotionVectorsParams", "vorel_HalfStereoSeparation",
};

const char* const kMatrixNames[] = {
    "glstate_matrix_projection", "vorel_MatrixV", "vorel_MatrixInvV", "vorel_MatrixVP",
    "vorel_WorldToCamera", "vorel_CameraToWorld", "vorel_WorldToShadow0", "vorel_WorldToShadow1",
    "vorel_WorldToShadow2", "vorel_WorldToShadow3", "vorel_LightmapMatrix", "vorel_Projector",
    "vorel_ProjectorDistance", "vorel_ProjectorClip", "vorel_GUIClipTextureMatrix", "vorel_WorldToLight",
    "vorel_CameraProjection", "vorel_CameraInvProjection", "vorel_ProbeVolumeWorldToObject", "vorel_MatrixPreviousM",
    "vorel_MatrixPreviousMI",
};

// Spellings such as gray and grey are separate entries with their own indices, 3 and 4, so code
// that handles one must handle the other as well.
const char* const kTextureNames[] = {
    "white", "black", "red", "gray",
    "grey", "grayscaleRamp", "greyscaleRamp", "bump",
    "blackCube", "lightmap", "vorel_Lightmap", "vorel_LightmapInd",
    "vorel_ShadowMask", "vorel_DynamicLightmap", "vorel_DynamicDirectionality", "vorel_DynamicNormal",
    "_DitherMaskLOD", "_DitherMaskLOD2D", "vorel_RandomRotation16", "vorel_NHxRoughness",
    "vorel_SpecCube0", "vorel_SpecCube1", "vorel_ProbeVolumeSH",
};

// Indices count only within their own table: vorel_MatrixV is 2 here but 1 among the plain
// matrices.
const char* const kInstanceMatrixNames[] = {
    "vorel_ObjectToWorld", "vorel_WorldToObject", "vorel_MatrixV", "vorel_MatrixInvV",
    "glstate_matrix_projection", "vorel_MatrixVP",
};

// Aliases share the index of the current name, so glstate_light1_position gives 9, the same as
// vorel_LightPosition1. Looking up the name of an index gives the current name, not the alias.
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};

const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6}, {"_World2Shadow0", 6}, {"_World2Shadow1", 7},
    {"_World2Shadow2", 8}, {"_World2Shadow3", 9}, {"vorel_World2Shadow", 6},
    {"vorel_World2Shadow0", 6}, {"vorel_World2Shadow1", 7}, {"vorel_World2Shadow2", 8},
    {"vorel_World2Shadow3", 9}, {"_WorldToCamera", 4}, {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15}, {"_Projector", 11},
    {"_ProjectorDistance", 12}, {"_ProjectorClip", 13},
};

const NameIndex kInstanceMatrixAliases[] = {
    {"_Object2World", 0}, {"_World2Object", 1},
};

// The first index must be the position of element 0, and the elements must follow one another:
// vorel_CameraWorldClipPlanes starts at 89 and covers 89 to 94.
const NameArray kVectorArrays[] = {
    {"vorel_LightColor", 0, 8},
    {"vorel_LightPosition", 8, 8},
    {"vorel_SpotDirection", 16, 8},
    {"vorel_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4},
    {"vorel_ShadowSplitSpheres", 56, 4},
    {"vorel_CameraWorldClipPlanes", 89, 6},
};

const NameArray kMatrixArrays[] = {
    {"vorel_WorldToShadow", 6, 4},
};

// The order of members in a group fixes their place in it: in the first group the members start at
// bytes 0, 64, 128 and 144. Groups with fewer than seven members are padded with null names, which
// end the search.
struct PerDrawGroupMember
{
    const char* name;
    int32_t rows;
};

// Members of each per-draw group in order, with their size in 16-byte rows.
const PerDrawGroupMember kPerDrawGroups[kPerDrawGroupCount][7] = {
    {{"vorel_ObjectToWorld", 4}, {"vorel_WorldToObject", 4}, {"vorel_LODFade", 1}, {"vorel_WorldTransformParams", 1}},
    {{"vorel_LightmapST", 1}, {"vorel_DynamicLightmapST", 1}},
    {{"vorel_SHAr", 1}, {"vorel_SHAg", 1}, {"vorel_SHAb", 1}, {"vorel_SHBr", 1}, {"vorel_SHBg", 1}, {"vorel_SHBb", 1}, {"vorel_SHC", 1}},
    {{"vorel_ProbeVolumeParams", 1}, {"vorel_ProbeVolumeWorldToObject", 4}, {"vorel_ProbeVolumeSizeInv", 1}, {"vorel_ProbeVolumeMin", 1}},
    {{"vorel_ProbesOcclusion", 1}},
    {{"vorel_MatrixPreviousM", 4}, {"vorel_MatrixPreviousMI", 4}, {"vorel_MotionVectorsParams", 1}},
    {{"vorel_SpecCube0_HDR", 1}},
    {{"vorel_SpecCube1_HDR", 1}},
    {{"vorel_LightIndicesOffsetAndCount", 1}, {"vorel_4LightIndices0", 1}, {"vorel_4LightIndices1", 1}},
};

template<size_t Count>
const char* NameAt(const char* const (&names)[Count], int32_t index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. A bad index gives a printable placeholder, not null.
    return index >= 0 && static_cast<size_t>(index) < Count ? names[index] : "<noninit>";
}

// A name table sorted by byte-wise comparison, with the element count of each index.
class SortedNames
{
public:
    template<size_t NameCount>
    SortedNames(const char* const (&names)[NameCount], const NameIndex* aliases, size_t aliasCount, const NameArray* arrays, size_t arrayCount)
        : m_IndexCount(NameCount)
    {
        for (size_t i = 0; i < NameCount; ++i)
            Append(names[i], static_cast<int32_t>(i));
        for (size_t i = 0; i < aliasCount; ++i)
            Append(aliases[i].name, aliases[i].index);
        // An index counts as a single element unless an array entry below says otherwise, so this
        // has to run before that loop.
        for (size_t i = 0; i < kMaxCounted; ++i)
            m_ArraySizes[i] = 1;
        for (size_t i = 0; i < arrayCount; ++i)
        {
            Append(arrays[i].name, arrays[i].firstIndex);
            // Only the first element carries the count: index 8 answers 8 for vorel_LightPosition,
            // while index 9 answers 1. Looking up vorel_LightPosition0 also gives index 8 and thus
            // the whole array's size.
            m_ArraySizes[arrays[i].firstIndex] = static_cast<uint16_t>(arrays[i].count);
        }
        // Find uses the same strcmp order for its binary search; a different order in either place
        // would make it miss names.
        std::sort(m_Entries, m_Entries + m_Count, [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    // Writes the index only on success, so a caller's preset value survives a miss. A null index
    // pointer just asks whether the name exists.
    bool Find(const char* name, int32_t* index) const
    {
        if (name == nullptr)
            return false;
        const NameIndex* end = m_Entries + m_Count;
        const NameIndex* found = std::lower_bound(m_Entries, end, name, [](const NameIndex& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
        // lower_bound stops at the first entry not less than the name, which may be a different,
        // later one, so equality is checked separately.
        if (found == end || std::strcmp(found->name, name) != 0)
            return false;
        if (index != nullptr)
            *index = found->index;
        return true;
    }

    // Answers 0 for an index outside the table, which no valid index does.
    int32_t GetArraySize(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_IndexCount ? m_ArraySizes[index] : 0;
    }

private:
    // Append does not check this bound, so it must cover names, aliases and arrays together. The
    // vector table is the largest with 120 + 16 + 7 = 143 entries.
    static constexpr size_t kMaxEntries = 160;
    static constexpr size_t kMaxCounted = 120;

    void Append(const char* name, int32_t index) { m_Entries[m_Count++] = NameIndex{name, index}; }

    NameIndex m_Entries[kMaxEntries];
    size_t m_Count = 0;
    // Number of real indices, without aliases and array names; it bounds GetArraySize.
    size_t m_IndexCount;
    uint16_t m_ArraySizes[kMaxCounted];
};

// Accepts only a real array, so passing a pointer by mistake fails to compile where a sizeof
// division would give a wrong count.
template<size_t Count>
constexpr size_t CountOf(const NameIndex (&)[Count]) { return Count; }

const SortedNames& GetVectorTable()
{
    // A local static is built on the first call, and the language makes that initialisation happen
    // once even with several threads.
    static const SortedNames s_Table(kVectorNames, kVectorAliases, CountOf(kVectorAliases), kVectorArrays, sizeof(kVectorArrays) / sizeof(kVectorArrays[0]));
    return s_Table;
}

const SortedNames& GetMatrixTable()
{
    static const SortedNames s_Table(kMatrixNames, kMatrixAliases, CountOf(kMatrixAliases), kMatrixArrays, sizeof(kMatrixArrays) / sizeof(kMatrixArrays[0]));
    return s_Table;
}

const SortedNames& GetTextureTable()
{
    static const SortedNames s_Table(kTextureNames, nullptr, 0, nullptr, 0);
    return s_Table;
}

const SortedNames& GetInstanceMatrixTable()
{
    static const SortedNames s_Table(kInstanceMatrixNames, kInstanceMatrixAliases, CountOf(kInstanceMatrixAliases), nullptr, 0);
    return s_Table;
}

// The group and member of a per-draw name, or false.
bool FindPerDrawMember(const char* name, bool ignoreCase, int32_t* group, int32_t* member)
{
    for (int32_t g = 0; g < kPerDrawGroupCount; ++g)
    {
        // The limit of 7 is needed besides the null name, because the group of SH vectors fills
        // all seven places and has no terminator.
        for (int32_t m = 0; m < 7 && kPerDrawGroups[g][m].name != nullptr; ++m)
        {
            const char* candidate = kPerDrawGroups[g][m].name;
            // The name goes straight into the comparison, so callers must rule out null first.
            if ((ignoreCase ? strcasecmp(candidate, name) : std::strcmp(candidate, name)) == 0)
            {
                *group = g;
                *member = m;
                return true;
            }
        }
    }
    return false;
}
}

const char* GetBuiltinVectorName(int32_t index) { return NameAt(kVectorNames, index); }
const char* GetBuiltinMatrixName(int32_t index) { return NameAt(kMatrixNames, index); }
const char* GetBuiltinTextureName(int32_t index) { return NameAt(kTextureNames, index); }
const char* GetBuiltinInstanceMatrixName(int32_t index) { return NameAt(kInstanceMatrixNames, index); }

bool FindBuiltinVector(const char* name, int32_t* index) { return GetVectorTable().Find(name, index); }
bool FindBuiltinMatrix(const char* name, int32_t* index) { return GetMatrixTable().Find(name, index); }
bool FindBuiltinTexture(const char* name, int32_t* index) { return GetTextureTable().Find(name, index); }
bool FindBuiltinInstanceMatrix(const char* name, int32_t* index) { return GetInstanceMatrixTable().Find(name, index); }

int32_t GetBuiltinVectorArraySize(int32_t index) { return GetVectorTable().GetArraySize(index); }
int32_t GetBuiltinMatrixArraySize(int32_t index) { return GetMatrixTable().GetArraySize(index); }

// Ignores case, while AddMember wants the exact spelling: a name in different case answers true
// here but is skipped by the layout.
bool IsPerDrawBuiltinName(const char* name)
{
    int32_t group, member;
    return name != nullptr && FindPerDrawMember(name, true, &group, &member);
}

// Must run before a layout is used for another buffer, since it alone clears an error status. A
// size of -1 means not set yet, and a member of -1 marks a free row.
void PerDrawLayout::Reset()
{
    groupMask = 0;
    status = kFine;
    size = -1;
    for (Row& row : rows)
        row = Row{0, -1, -1};
}

// The first call sets the size and later ones must agree with it, so 256 followed by 256 is fine
// and 256 followed by 272 is an error.
void PerDrawLayout::SetSize(int32_t bufferSize)
{
    if (size == -1)
        size = bufferSize;
    else if (size != bufferSize)
        status = kSizeDiffers;
}

// Places one buffer member in the row map. Names outside the per-draw groups are skipped without
// an error, and after the first error further members are ignored. The checks run in a fixed
// order, so a member with several problems reports the first.
void PerDrawLayout::AddMember(const PerDrawMember& member)
{
    int32_t group, index;
    if (status != kFine || member.name == nullptr || !FindPerDrawMember(member.name, false, &group, &index))
        return;
    const int32_t rowCount = kPerDrawGroups[group][index].rows;
    if (member.arraySize != 0)
    {
        status = kArrayMember;
        return;
    }
    // The member must have exactly the row count of the group table, so a matrix declared with 3
    // rows where 4 are listed is refused.
    if ((member.typeCode != 3 && member.typeCode != 4) || member.rowCount != rowCount)
    {
        status = kWrongType;
        return;
    }
    // Rows are 16 bytes, so only offsets that start a row can be placed in the map.
    if (member.offset % 16 != 0 || member.offset < 0)
    {
        status = kUnaligned;
        return;
    }
    // SetSize has to come first: with the size still at -1 this test fails for every member.
    if (member.offset + 16 * rowCount > size)
    {
        status = kBeyondSize;
        return;
    }
    const int32_t firstRow = member.offset / 16;
    // A member at offset 64 with 4 rows covers rows 4 to 7.
    const int32_t lastRow = firstRow + rowCount - 1;
    // A member reaching past the tracked rows is left out of the map and does not change the
    // status.
    if (lastRow >= kPerDrawMaxRows || rowCount == 0)
        return;
    int32_t rowsBefore = 0;
    for (int32_t m = 0; m < index; ++m)
        rowsBefore += kPerDrawGroups[group][m].rows;
    // Each row remembers its byte offset within the group. For vorel_WorldToObject at buffer
    // offset 64, 4 rows come before it in the group, so buffer rows 4 to 7 get group offsets 64,
    // 80, 96 and 112.
    for (int32_t r = firstRow; r <= lastRow; ++r)
    {
        const Row wanted{group, index, 16 * rowsBefore + 16 * (r - firstRow)};
        Row& row = rows[r];
        if (row.member == -1)
        {
            row = wanted;
            // Records that the group is in use, one bit for each group.
            groupMask |= 1u << group;
        }
        else if (row.group != wanted.group || row.member != wanted.member || row.offset != wanted.offset)
        {
            // Reached only if the row holds something else. The same member added again at the
            // same offset matches and passes, so a layout can be fed from several declarations of
            // one buffer.
            status = kRowClash;
            return;
        }
    }
}

// Finds the byte at which each group starts, or answers false if its members are not laid out as
// the group table orders them. Groups with no rows keep -1. After false the array may be only
// partly filled.
bool PerDrawLayout::ComputeGroupOffsets(int32_t offsets[kPerDrawGroupCount]) const
{
    for (int32_t g = 0; g < kPerDrawGroupCount; ++g)
        offsets[g] = -1;
    for (int32_t r = 0; r < kPerDrawMaxRows; ++r)
    {
        if (rows[r].member == -1)
            continue;
        // Taking the row's place in the group from its place in the buffer gives the group's
        // start. vorel_WorldToObject at byte 64 gives 64 - 64 = 0; at byte 0 it gives -64, so the
        // group would begin before the buffer and the layout is refused.
        const int32_t base = 16 * r - rows[r].offset;
        if (base < 0)
            return false;
        int32_t& groupOffset = offsets[rows[r].group];
        if (groupOffset == -1)
            groupOffset = base;
        else if (groupOffset != base)
            return false;
    }
    return true;
}

int32_t GetBuiltinVectorIndex(const char* name)
{
    // Find leaves this value alone on a miss, so an unknown or null name answers -1.
    int32_t index = -1;
    FindBuiltinVector(name, &index);
    return index;
}

int32_t GetBuiltinMatrixIndex(const char* name)
{
    int32_t index = -1;
    FindBuiltinMatrix(name, &index);
    return index;
}
