/*
 * Takes GpuProgramParameters from adding parameters through MakeReady to the value blobs, and
 * compares the blobs word by word with the layout that the device binders read. A blob test adds
 * its constant buffers before the values that name them by cbIndex, calls MakeReady, which
 * reorders the values, and then prepares a blob from property sheets. The parameter indices
 * expected in blob headers are therefore positions after sorting. Null devices serve as the back
 * end: one made current supplies the built-in matrices, another records what it is asked to bind.
 * The last tests cover the free functions that take apart uniform names and shader source, and
 * need neither sheets nor a device.
 */
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The tests compare ids from separate calls, so they rely on the same name giving the same id for
// the whole run.
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A position past the end is recorded as a failure and reads as 0, so a blob that is too short
// fails the test without stopping it or reading outside the array. The memcpy avoids casting a
// byte pointer to a wider type.
uint32_t ReadU32(const dynamic_array<uint8_t>& blob, size_t position)
{
    uint32_t value = 0;
    EXPECT_LE(position + 4, blob.size());
    if (position + 4 <= blob.size())
        memcpy(&value, blob.data() + position, 4);
    return value;
}

// Unlike ReadU32 this has no range check, so the caller must know that the four bytes at the
// position exist.
float ReadFloat(const dynamic_array<uint8_t>& blob, size_t position)
{
    float value = 0;
    memcpy(&value, blob.data() + position, 4);
    return value;
}

// Three elements for parameter 0 give 0x00030000, and one element for parameter 2 gives
// 0x00010002.
uint32_t Header(uint32_t elements, uint32_t index)
{
    return (elements << 16) | index;
}

// A sheet that can hold arrays of values, as materials and renderers fill them.
class ArraySheet : public ShaderPropertySheet
{
public:
    // Writes the sheet's protected storage directly. Names and descriptors are grouped by kind, so
    // the new entry goes in at the end of its kind's range, while its data is appended to the
    // value bytes. Two four-float elements in an empty sheet get offset 0, count 2 and 32 bytes.
    void AddArray(ShaderPropertyKind kind, int32_t name, const float* elements, uint32_t count, uint32_t elementFloats)
    {
        // The start of the next kind is the end of this one. It has to be read before the loop
        // below moves it.
        const int32_t at = m_KindRangeStarts[kind + 1];
        // Runs up to and including kShaderPropertyKindCount because the last entry marks the end
        // of the last kind. Without the shift, later kinds would look up their names one place too
        // early.
        for (int32_t next = kind + 1; next <= kShaderPropertyKindCount; ++next)
            ++m_KindRangeStarts[next];
        // Taken before the resize, so that it is the place where the new elements start; the
        // descriptor packs it below the count.
        const size_t offset = m_Values.size();
        m_Names.insert(m_Names.begin() + at, name);
        m_Descriptors.insert(m_Descriptors.begin() + at, uint32_t(offset) | (count << kShaderPropertyCountShift));
        m_Values.resize_initialized(offset + count * elementFloats * sizeof(float));
        memcpy(m_Values.data() + offset, elements, count * elementFloats * sizeof(float));
    }
};

// Makes a null device current for the test when the process has none.
class CurrentDevice
{
public:
    // A device that is already current is used as it is. Ownership is noted only when this object
    // created one, so that the destructor leaves a device made elsewhere alone.
    CurrentDevice()
    {
        if (!IsGfxDevice())
        {
            InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
            m_Owned = true;
        }
    }
    ~CurrentDevice()
    {
        if (m_Owned)
            DestroyGfxDevice();
    }
    GfxDevice& Get() { return GetGfxDevice(); }

private:
    bool m_Owned = false;
};

// Records the texture and sampler bindings a blob hands over.
class BindingDevice : public GfxDeviceNull
{
public:
    // The bindings are copied, so a test can inspect them without depending on the memory that the
    // caller passed.
    void SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures) override
    {
        textureStage = stage;
        boundTextures.assign(textures, textures + count);
    }
    void SetSamplers(int32_t stage, int32_t count, const uint64_t* samplers) override
    {
        samplerStage = stage;
        boundSamplers.assign(samplers, samplers + count);
    }

    // Stays -1 until SetTextures is called, which lets a test tell no call from a call with zero
    // textures.
    int32_t textureStage = -1;
    int32_t samplerStage = -1;
    std::vector<GfxTextureParam> boundTextures;
    std::vector<uint64_t> boundSamplers;
};

// The position of the new buffer is the cbIndex that later Add calls use, so the order of these
// calls matters. The returned reference points into the array, and adding another buffer may
// invalidate it.
ConstantBuffer& AddBuffer(GpuProgramParameters& params, const char* name, int32_t size, int32_t kind)
{
    ConstantBuffer buffer;
    buffer.nameId = Id(name);
    buffer.size = size;
    buffer.kind = kind;
    params.constantBuffers.push_back(buffer);
    return params.constantBuffers[params.constantBuffers.size() - 1];
}
}

// Checks which built-in matrix names fill a slot, and which of them also become ordinary values.
TEST(GpuProgramParameters, BuiltinMatricesFillTheirSlots)
{
    GpuProgramParameters params;
    GpuProgramParameters::NameSet names(kMemDynamicArray);
    AddBuffer(params, "PerDraw", 128, kConstantBufferNormal);
    params.AddMatrixParam("vorel_ObjectToWorld", 0, 0, kShaderParamFloat, 4, 4, -1, -1, &names);
    // This second spelling of the world-to-object name fills the same slot as the vorel_ one
    // would. It sits at byte 64 of buffer 0, so the slot must also keep that buffer's key, while
    // the global matrices keep key 0.
    params.AddValueParam("_World2Object", 64, 0, kShaderParamFloat, 3, 4, 0, -1, kValueParamMatrix | kValueParamVectorizedMatrix, &names);
    params.AddMatrixParam("vorel_MatrixVP", 7, 0, kShaderParamFloat, 4, 4, -1, -1, &names);
    params.AddMatrixParam("_Tint", 3, 0, kShaderParamFloat, 4, 4, -1, -1, &names);

    const BuiltinMatrixSlot& objectToWorld = params.builtinMatrixSlots[kBuiltinSlotObjectToWorld];
    EXPECT_EQ(objectToWorld.index, 0);
    EXPECT_EQ(objectToWorld.cbKey, 0u);
    const BuiltinMatrixSlot& worldToObject = params.builtinMatrixSlots[kBuiltinSlotWorldToObject];
    EXPECT_EQ(worldToObject.index, 64);
    EXPECT_EQ(worldToObject.rowCount, 3);
    EXPECT_EQ(worldToObject.vectorized, 1);
    EXPECT_EQ(worldToObject.cbKey, params.constantBuffers[0].GetKey());
    // Spells out the key by hand: the name id in the low half and the size, 128, in the high half.
    // A buffer whose size changed after the slot was filled would no longer match the stored key.
    EXPECT_EQ(worldToObject.cbKey, uint32_t(Id("PerDraw")) | (uint64_t(128) << 32));
    EXPECT_EQ(params.builtinMatrixSlots[kBuiltinSlotMatrixVP].index, 7);
    EXPECT_EQ(params.builtinMatrixSlots[kBuiltinSlotMatrixV].index, -1);

    // Object-to-world and world-to-object are no values; the view-projection is one, under its
    // built-in id, which stays out of the name set.
    EXPECT_EQ(params.constantBuffers[0].values.size(), 0u);
    ASSERT_EQ(params.values.size(), 2u);
    EXPECT_EQ(params.values[0].nameId, Id("vorel_MatrixVP"));
    EXPECT_TRUE(IsBuiltinPropertyName(params.values[0].nameId));
    // AddMatrixParam sets the matrix flag alone; the vectorized flag has to come through
    // AddValueParam, as for the matrix in the buffer above.
    EXPECT_EQ(params.values[0].flags, kValueParamMatrix);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], Id("_Tint"));
}

// Checks that struct members bypass the built-in slots, and that values, members, textures,
// buffers and UAVs all feed one name set.
TEST(GpuProgramParameters, StructMembersAndTheNameSet)
{
    GpuProgramParameters params;
    GpuProgramParameters::NameSet names(kMemDynamicArray);
    ConstantBuffer& buffer = AddBuffer(params, "Lights", 256, kConstantBufferNormal);
    // The struct has to exist before a member can name it by structIndex 0. The reference is still
    // valid here because no buffer was added after it was taken.
    buffer.structs.resize_initialized(1);
    // Inside a struct the name gets no special treatment: the slot stays at -1, and the matrix
    // becomes a member whose name enters the set.
    params.AddMatrixParam("vorel_ObjectToWorld", 16, 0, kShaderParamFloat, 4, 4, 0, 0, &names);
    params.AddVectorParam("_Color", 0, 0, kShaderParamHalf, 3, 0, 0, &names);
    // The same name again, this time as a global value with four components. Both entries are kept
    // with their own type and dimension, but the set holds the id once.
    params.AddVectorParam("_Color", 4, 0, kShaderParamFloat, 4, -1, -1, &names);
    params.AddTextureParam("_MainTex", 2, 5, true, 3, &names);
    params.AddBufferParam("_Bones", 1, &names, -1, -1);
    params.AddUAVParam("_Out", 3, 4, &names);

    EXPECT_EQ(params.builtinMatrixSlots[kBuiltinSlotObjectToWorld].index, -1);
    const StructParameter& lights = params.constantBuffers[0].structs[0];
    ASSERT_EQ(lights.members.size(), 2u);
    EXPECT_EQ(lights.members[0].nameId, Id("vorel_ObjectToWorld"));
    EXPECT_EQ(lights.members[0].rowCount, 4);
    EXPECT_EQ(lights.members[1].index, 0);
    EXPECT_EQ(lights.members[1].type, kShaderParamHalf);
    EXPECT_EQ(lights.members[1].colCount, 3);
    ASSERT_EQ(params.values.size(), 1u);
    EXPECT_EQ(params.values[0].colCount, 4);
    ASSERT_EQ(params.textures.size(), 1u);
    EXPECT_EQ(params.textures[0].samplerIndex, 5);
    EXPECT_EQ(params.textures[0].multiSampled, 1);
    EXPECT_EQ(params.textures[0].dim, 3);
    EXPECT_EQ(params.buffers[0].words[0], -1);
    EXPECT_EQ(params.uavs[0].originalIndex, 4);

    // Sorted, each name once.
    std::vector<int32_t> expected = { Id("vorel_ObjectToWorld"), Id("_Color"), Id("_MainTex"), Id("_Bones"), Id("_Out") };
    // Ids need not follow the order in which the names are listed here, so the expected list is
    // sorted by id to match the set.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int32_t>(names.begin(), names.end()), expected);
}

// Checks the sort order and the counts on small lists first, then the reserved size on a program
// that has something in each section.
TEST(GpuProgramParameters, MakeReadySortsByKindAndSizesTheBlob)
{
    struct Case
    {
        std::vector<std::pair<int, int>> rowsAndCols;   // colCount 4 with 4 rows is a matrix
        std::vector<int> expectedCols;
        uint32_t floats, vectors, matrices;
    };
    // In the first case the columns 4, 3, 1, 4, 2, 1 come out as 1, 1, 2, 3, 4, 4: two floats,
    // three vectors, then the matrix. The second mixes three-row and four-row matrices, which both
    // count as matrices, and the third is an empty program.
    const Case cases[] = {
        { { { 4, 4 }, { 1, 3 }, { 1, 1 }, { 1, 4 }, { 1, 2 }, { 1, 1 } }, { 1, 1, 2, 3, 4, 4 }, 2, 3, 1 },
        { { { 4, 4 }, { 3, 4 }, { 4, 4 } }, { 4, 4, 4 }, 0, 0, 3 },
        { {}, {}, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters params;
        for (const auto& [rows, cols] : c.rowsAndCols)
        {
            if (rows == 1)
                params.AddVectorParam("_V", 0, 0, kShaderParamFloat, cols, -1, -1, nullptr);
            else
                params.AddMatrixParam("_M", 0, 0, kShaderParamFloat, rows, cols, -1, -1, nullptr);
        }
        params.MakeReady();
        EXPECT_EQ(params.floatCount, c.floats);
        EXPECT_EQ(params.vectorCount, c.vectors);
        EXPECT_EQ(params.matrixCount, c.matrices);
        ASSERT_EQ(params.values.size(), c.expectedCols.size());
        for (size_t index = 0; index < c.expectedCols.size(); ++index)
            EXPECT_EQ(params.values[index].colCount, c.expectedCols[index]) << index;
        // A four-component vector and a matrix both have colCount 4, so the columns alone can't
        // show which came last; the flag does. The condition also keeps size() - 1 from wrapping
        // around on an empty list.
        if (c.matrices != 0)
        {
            EXPECT_EQ(params.values[params.values.size() - 1].flags & kValueParamMatrix, kValueParamMatrix);
        }
    }

    // Global floats 8 and 4 + 4 × 3, a vector 20, a matrix array 4 + 64 × 2, end 4; a Normal
    // buffer with one vector 28, an Instancing one 4; 2 textures, 1 sampler, 1 buffer; 12.
    GpuProgramParameters params;
    params.AddVectorParam("_F", 0, 0, kShaderParamFloat, 1, -1, -1, nullptr);
    params.AddVectorParam("_Fs", 0, 3, kShaderParamFloat, 1, -1, -1, nullptr);
    params.AddVectorParam("_V", 0, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    params.AddMatrixParam("_Ms", 0, 2, kShaderParamFloat, 4, 4, -1, -1, nullptr);
    AddBuffer(params, "Normal", 16, kConstantBufferNormal);
    AddBuffer(params, "VorelInstancing_Props", 64, kConstantBufferInstancing);
    params.AddVectorParam("_N", 0, 0, kShaderParamFloat, 4, 0, -1, nullptr);
    params.AddVectorParam("_I", 0, 0, kShaderParamFloat, 4, 1, -1, nullptr);
    params.AddTextureParam("_A", 0, 0, false, 2, nullptr);
    params.AddTextureParam("_B", 1, 1, false, 2, nullptr);
    params.AddBufferParam("_Buf", 0, nullptr, -1, -1);
    params.samplers.push_back(7);
    params.MakeReady();
    // The terms add up to 280 bytes. This is an upper bound: one sampler and one buffer reserve 8
    // + 20 bytes, while their blob entries take 8 each. The closing 12 are the texture count, the
    // buffer end mark and the sampler count.
    EXPECT_EQ(params.valuesSize, (8u + 16 + 20 + 132 + 4) + (20 + 4) + 4 + 32 + 8 + 20 + 12);
    EXPECT_EQ(params.constantBuffers[0].vectorCount, 1u);
    // The value in the instancing buffer is counted like any other, although the size above
    // reserves just an end mark for that buffer.
    EXPECT_EQ(params.constantBuffers[1].vectorCount, 1u);
}

// Without parameters a blob still has its four fixed words: the end of the globals, a texture
// count of 0, the end of the buffers and a sampler count of 0. Readers can therefore walk it
// without a special case.
TEST(GpuProgramParameters, EmptyProgramBlobIsFourWords)
{
    GpuProgramParameters params;
    params.MakeReady();
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    // Null sheets are allowed here because there is no name to look up, and the null patch list
    // and flag ask for no report.
    params.PrepareValuesForStage(nullptr, nullptr, blob, 0, nullptr, nullptr);
    ASSERT_EQ(blob.size(), 16u);
    EXPECT_EQ(ReadU32(blob, 0), 0x0000FFFFu);
    EXPECT_EQ(ReadU32(blob, 4), 0u);
    EXPECT_EQ(ReadU32(blob, 8), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(blob, 12), 0u);

    // A blob is appended after what the array holds.
    params.PrepareValues(ShaderPropertySheet(), blob);
    // The second blob starts at 16, so its last word, the sampler count, is at 16 + 12 = 28.
    ASSERT_EQ(blob.size(), 32u);
    EXPECT_EQ(ReadU32(blob, 16), 0x0000FFFFu);
    EXPECT_EQ(ReadU32(blob, 28), 0u);
}

// The parameter asks for three vectors and the sheet holds two, which shows how the two kinds of
// blob treat a short source.
TEST(GpuProgramParameters, ArrayValuesCopyWhatTheSourceHoldsAndZeroTheRest)
{
    ArraySheet local;
    const float two[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    local.AddArray(kShaderPropertyVector, Id("_Points"), two, 2, 4);
    ShaderPropertySheet global;

    GpuProgramParameters params;
    params.AddVectorParam("_Points", 0, 3, kShaderParamFloat, 4, -1, -1, nullptr);
    params.MakeReady();

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    params.PrepareValuesForStage(&local, &global, blob, 0, nullptr, nullptr);
    // The header gives the parameter's three elements, not the two found. The data then takes 3 ×
    // 16 bytes, which puts the end mark at 4 + 48 = 52.
    EXPECT_EQ(ReadU32(blob, 0), Header(3, 0));
    for (int element = 0; element < 8; ++element)
        EXPECT_EQ(ReadFloat(blob, 4 + 4 * element), two[element]);
    for (int element = 8; element < 12; ++element)
        EXPECT_EQ(ReadFloat(blob, 4 + 4 * element), 0.0f);
    EXPECT_EQ(ReadU32(blob, 52), 0x0000FFFFu);

    // From the sheet alone: only the two elements it holds, no filling.
    dynamic_array<uint8_t> fromSheet(kMemTempAlloc);
    params.PrepareValues(local, fromSheet);
    // Here the header gives the two elements present. The last float is at 4 + 7 × 4 = 32 and the
    // end mark follows at 36.
    EXPECT_EQ(ReadU32(fromSheet, 0), Header(2, 0));
    EXPECT_EQ(ReadFloat(fromSheet, 32), 8.0f);
    EXPECT_EQ(ReadU32(fromSheet, 36), 0x0000FFFFu);
}

// Walks one stage blob from start to end while noting the data positions, then checks that the
// patches point at exactly those places. Each value comes from a different source: the local
// sheet, the global sheet, the built-ins or a default.
TEST(GpuProgramParameters, StageBlobLayoutAndPatches)
{
    CurrentDevice device;
    Matrix4x4f view;
    // Distinct elements from 1 to 16 make a shifted or partly copied matrix visible.
    for (int element = 0; element < 16; ++element)
        view.m_Data[element] = float(element + 1);
    device.Get().SetViewMatrix(view);
    const BuiltinShaderParamValues& builtins = device.Get().GetBuiltinParamValues();

    ShaderPropertySheet local, global;
    // The sheet chosen for each name decides the patches below: _Gloss and _MainTex are local and
    // get none, while _Tint, _Ramp and _Bones are global and get one each.
    local.SetFloat(Id("_Gloss"), 0.5f, 0);
    const float tint[4] = { 1, 2, 3, 4 };
    global.SetVector(Id("_Tint"), tint, 0);
    local.SetTextureHandle(Id("_MainTex"), TextureID{ 42 }, 2, 0);
    global.SetTextureHandle(Id("_Ramp"), TextureID{ 43 }, 2, 0);
    global.SetBuffer(Id("_Bones"), 77, 0);

    GpuProgramParameters params;
    params.AddVectorParam("_Gloss", 0, 0, kShaderParamFloat, 1, -1, -1, nullptr);
    params.AddVectorParam("_Tint", 1, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    params.AddMatrixParam("vorel_MatrixV", 2, 0, kShaderParamFloat, 4, 4, -1, -1, nullptr);
    // Set in neither sheet. It still takes a full entry of 4 + 64 bytes, filled with zeros, so the
    // layout doesn't depend on which values are set.
    params.AddMatrixParam("_Missing", 3, 0, kShaderParamFloat, 3, 4, -1, -1, nullptr);
    AddBuffer(params, "VorelInstancing_Props", 64, kConstantBufferInstancing);
    params.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4, 0, -1, nullptr);
    params.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    params.AddTextureParam("_Ramp", 1, 1, false, 2, nullptr);
    params.AddTextureParam("_Absent", 2, 2, false, 2, nullptr);
    // The index 9 is the back end's slot. The blob names the buffer by its position in the list,
    // 0, so the two can't be confused in the checks.
    params.AddBufferParam("_Bones", 9, nullptr, -1, -1);
    params.samplers.push_back((uint64_t(3) << 32) | 1);
    params.MakeReady();

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    // Eight bytes already in the array shift all positions. A patch destination counts them too:
    // the tint data lies at 8 + 8 + 4 = 20, so its destination is 1000 + 20 = 1020.
    blob.resize_initialized(8, 0xAB);   // what the stream held before
    ValuePatchLists patches;
    bool missingTexture = false;
    params.PrepareValuesForStage(&local, &global, blob, 1000, &patches, &missingTexture);

    size_t at = 8;
    EXPECT_EQ(ReadU32(blob, at), Header(1, 0));
    EXPECT_EQ(ReadFloat(blob, at + 4), 0.5f);
    at += 8;
    EXPECT_EQ(ReadU32(blob, at), Header(1, 1));
    const size_t tintData = at + 4;
    EXPECT_EQ(memcmp(blob.data() + tintData, tint, 16), 0);
    at += 20;
    // Matrices by row count: the missing three-row one, then the built-in view.
    EXPECT_EQ(ReadU32(blob, at), Header(1, 2));
    const size_t missingData = at + 4;
    for (int element = 0; element < 16; ++element)
        EXPECT_EQ(ReadFloat(blob, missingData + 4 * element), 0.0f);
    at += 68;
    EXPECT_EQ(ReadU32(blob, at), Header(1, 3));
    const size_t viewData = at + 4;
    EXPECT_EQ(memcmp(blob.data() + viewData, &builtins.matrices[kBuiltinMatrixView], 64), 0);
    EXPECT_EQ(ReadFloat(blob, viewData + 4 * 15), 16.0f);
    at += 68;
    EXPECT_EQ(ReadU32(blob, at), 0x0000FFFFu);
    at += 4;
    EXPECT_EQ(ReadU32(blob, at), 0x0000FFFFu);   // the instancing buffer: end mark only
    at += 4;

    EXPECT_EQ(ReadU32(blob, at), 3u);
    GfxTextureParam bindings[3];
    memcpy(bindings, blob.data() + at + 4, sizeof(bindings));
    const size_t rampRecord = at + 4 + 16;
    EXPECT_EQ(bindings[0].textureID.m_ID, 42u);
    EXPECT_EQ(bindings[1].textureID.m_ID, 43u);
    EXPECT_EQ(bindings[1].samplerIndex, 1);
    EXPECT_EQ(bindings[2].textureIndex, 2);
    // An absent texture keeps its binding with id 0, so the count still equals the number of
    // texture parameters. The absence is reported through missingTexture instead.
    EXPECT_EQ(bindings[2].textureID.m_ID, 0u);
    at += 4 + 48;
    EXPECT_EQ(ReadU32(blob, at), 0u);
    EXPECT_EQ(ReadU32(blob, at + 4), 77u);
    const size_t handle = at + 4;
    EXPECT_EQ(ReadU32(blob, at + 8), 0xFFFFFFFFu);
    at += 12;
    // The sampler count, then the single sampler read as two words: bind point 1 from the low half
    // and sampler 3 from the high half.
    EXPECT_EQ(ReadU32(blob, at), 1u);
    EXPECT_EQ(ReadU32(blob, at + 4), 1u);
    EXPECT_EQ(ReadU32(blob, at + 8), 3u);
    EXPECT_EQ(blob.size(), at + 12);
    // The eight earlier bytes are not part of this blob, so they are taken off before comparing
    // with the reserved size.
    EXPECT_LE(blob.size() - 8, params.valuesSize);
    EXPECT_TRUE(missingTexture);

    // Patches name what the stream must fetch later: global, built-in and default values, not
    // the local sheet's.
    EXPECT_EQ(patches.patches[kValuePatchFloat].size(), 0u);
    ASSERT_EQ(patches.patches[kValuePatchVector].size(), 1u);
    EXPECT_EQ(patches.patches[kValuePatchVector][0].destination, 1000 + tintData);
    EXPECT_EQ(patches.patches[kValuePatchVector][0].nameId, uint32_t(Id("_Tint")));
    // For a value found in the global sheet the patch stores its byte offset there, so applying it
    // needs no second search.
    EXPECT_EQ(patches.patches[kValuePatchVector][0].sourceOffset, global.GetValueOffset(global.FindPropertyIndex(Id("_Tint"), kShaderPropertyVector)));
    ASSERT_EQ(patches.patches[kValuePatchMatrix].size(), 2u);
    EXPECT_EQ(patches.patches[kValuePatchMatrix][0].destination, 1000 + missingData);
    // The missing matrix has no offset to store. Bit 31 asks for a new lookup by name, since the
    // value may be set by the time the patch is applied.
    EXPECT_NE(patches.patches[kValuePatchMatrix][0].sourceOffset & 0x80000000u, 0u);
    EXPECT_EQ(patches.patches[kValuePatchMatrix][1].destination, 1000 + viewData);
    EXPECT_EQ(patches.patches[kValuePatchMatrix][1].nameId, uint32_t(Id("vorel_MatrixV")));
    EXPECT_EQ(patches.patches[kValuePatchMatrix][1].count, 1);
    // The total counts elements, here one for each of the two matrices; an array would add more
    // than one.
    EXPECT_EQ(patches.totals[kValuePatchMatrix], 2u);
    ASSERT_EQ(patches.patches[kValuePatchTexture].size(), 1u);
    // A texture patch points at the start of the 16-byte binding record, whereas the buffer patch
    // below points at the handle, one word past the parameter index.
    EXPECT_EQ(patches.patches[kValuePatchTexture][0].destination, 1000 + rampRecord);
    EXPECT_EQ(patches.patches[kValuePatchTexture][0].textureIndex, 1u);
    EXPECT_EQ(patches.patches[kValuePatchTexture][0].samplerIndex, 1u);
    EXPECT_EQ(patches.totals[kValuePatchTexture], 1u);
    ASSERT_EQ(patches.patches[kValuePatchBuffer].size(), 1u);
    EXPECT_EQ(patches.patches[kValuePatchBuffer][0].destination, 1000 + handle);
    EXPECT_EQ(patches.totals[kValuePatchBuffer], 1u);
}

// Checks which entries PrepareValues leaves out, and that it writes instancing buffers, which the
// stage blob leaves empty.
TEST(GpuProgramParameters, SheetBlobHoldsOnlyWhatTheSheetHas)
{
    ShaderPropertySheet sheet;
    const float tint[4] = { 4, 3, 2, 1 };
    sheet.SetVector(Id("_Tint"), tint, 0);
    sheet.SetTextureHandle(Id("_Flat"), TextureID{ 50 }, 2, 0);
    sheet.SetTextureHandle(Id("_Cube"), TextureID{ 51 }, 2, 0);   // wrong dimension for its parameter
    sheet.SetTextureHandle(Id("_Unset"), TextureID{}, 2, 0);
    sheet.SetBuffer(Id("_Bones"), 9, 0);

    GpuProgramParameters params;
    params.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    params.AddVectorParam("_Absent", 0, 0, kShaderParamFloat, 1, -1, -1, nullptr);
    AddBuffer(params, "VorelInstancing_Props", 64, kConstantBufferInstancing);
    AddBuffer(params, "VorelStereo", 64, kConstantBufferStereo);
    params.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4, 0, -1, nullptr);
    params.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4, 1, -1, nullptr);
    // Dimension 1 accepts the sheet's texture of dimension 2. _Cube asks for 4 and is dropped, and
    // _Unset is dropped because its handle is empty.
    params.AddTextureParam("_Flat", 0, 0, false, 1, nullptr);
    params.AddTextureParam("_Cube", 1, 1, false, 4, nullptr);
    params.AddTextureParam("_Unset", 2, 2, false, 2, nullptr);
    params.AddBufferParam("_Other", 0, nullptr, -1, -1);
    params.AddBufferParam("_Bones", 0, nullptr, -1, -1);
    params.samplers.push_back(5);
    params.MakeReady();

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    params.PrepareValues(sheet, blob);
    // The words are compared as raw bits: 0x40800000 is 4.0f and 0x3F800000 is 1.0f. Skipped
    // parameters still count in the numbering, so _Tint is value 1 and _Bones is buffer 1. The
    // sampler added above does not appear; the count stays 0.
    const uint32_t expected[] = {
        Header(1, 1), 0x40800000u, 0x40400000u, 0x40000000u, 0x3F800000u, 0x0000FFFFu,   // _Tint after the absent float
        Header(1, 0), 0x40800000u, 0x40400000u, 0x40000000u, 0x3F800000u, 0x0000FFFFu,   // instancing
        0x0000FFFFu,                                                 // stereo
        1u, 0u, 0u, 0u, 50u,                                         // _Flat only
        1u, 9u, 0xFFFFFFFFu,                                         // _Bones as parameter 1
        0u,                                                          // no samplers
    };
    ASSERT_EQ(blob.size(), sizeof(expected));
    for (size_t word = 0; word < sizeof(expected) / 4; ++word)
        EXPECT_EQ(ReadU32(blob, 4 * word), expected[word]) << word;
}

// Walks a blob as a caller does, using the position that one binder returns to find the next
// section. The stages passed, 2 and 1, differ so that a mix-up between the calls would show.
TEST(GpuProgramParameters, BindersHandTheSectionsToTheDevice)
{
    ShaderPropertySheet sheet;
    sheet.SetTextureHandle(Id("_A"), TextureID{ 61 }, 2, 0);
    sheet.SetTextureHandle(Id("_B"), TextureID{ 62 }, 3, 0);
    GpuProgramParameters params;
    params.AddVectorParam("_F", 0, 0, kShaderParamFloat, 1, -1, -1, nullptr);
    params.AddTextureParam("_A", 4, 0, false, 2, nullptr);
    params.AddTextureParam("_B", 5, 1, false, 3, nullptr);
    params.samplers.push_back((uint64_t(2) << 32) | 4);
    params.samplers.push_back((uint64_t(3) << 32) | 5);
    params.MakeReady();

    ShaderPropertySheet global;
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    params.PrepareValuesForStage(&sheet, &global, blob, 0, nullptr, nullptr);

    BindingDevice device;
    const uint8_t* textures = blob.data() + 12;   // past the float entry and its end mark
    const uint8_t* buffers = GpuProgramParameters::BindTextures(textures, device, 2);
    // The count word and two 16-byte bindings. BindTextures stops at the buffer section, which the
    // caller has to step over itself.
    EXPECT_EQ(buffers, textures + 4 + 32);
    EXPECT_EQ(device.textureStage, 2);
    ASSERT_EQ(device.boundTextures.size(), 2u);
    EXPECT_EQ(device.boundTextures[0].textureIndex, 4);
    EXPECT_EQ(device.boundTextures[1].textureID.m_ID, 62u);

    const uint8_t* samplers = buffers + 4;        // the empty buffer section
    // The samplers are the last section, so the returned position must be the end of the blob.
    EXPECT_EQ(GpuProgramParameters::BindSamplers(samplers, device, 1), blob.data() + blob.size());
    EXPECT_EQ(device.samplerStage, 1);
    EXPECT_EQ(device.boundSamplers, (std::vector<uint64_t>{ (uint64_t(2) << 32) | 4, (uint64_t(3) << 32) | 5 }));

    // Empty sections call nothing.
    BindingDevice idle;
    // A lone zero word is a complete empty section: both binders move past the count without
    // calling the device.
    const uint32_t zero = 0;
    EXPECT_EQ(GpuProgramParameters::BindTextures(reinterpret_cast<const uint8_t*>(&zero), idle, 0), reinterpret_cast<const uint8_t*>(&zero) + 4);
    EXPECT_EQ(GpuProgramParameters::BindSamplers(reinterpret_cast<const uint8_t*>(&zero), idle, 0), reinterpret_cast<const uint8_t*>(&zero) + 4);
    EXPECT_EQ(idle.textureStage, -1);
    EXPECT_EQ(idle.samplerStage, -1);
}

// Covers both signs of an array, the suffix and the reported size. A bare "[0]" is rejected
// because no name comes before it, and "_Lights[1]" because the suffix must be exactly "[0]".
TEST(GpuProgramParameters, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int32_t reportedSize;
        bool array;
        bool suffix;
    };
    const Case cases[] = {
        { "_Lights[0]", 1, true, true },
        { "_Lights", 4, true, false },
        { "_Light", 1, false, false },
        { "[0]", 1, false, false },
        { "a[0]", 0, true, true },
        { "_Lights[1]", 1, false, false },
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the check below fails if the function
        // leaves the output unwritten.
        bool suffix = !c.suffix;
        EXPECT_EQ(IsArrayUniformName(c.name, int32_t(strlen(c.name)), c.reportedSize, &suffix), c.array) << c.name;
        EXPECT_EQ(suffix, c.suffix) << c.name;
        EXPECT_EQ(IsArrayUniformName(c.name, int32_t(strlen(c.name)), c.reportedSize, nullptr), c.array) << c.name;
    }
}

// Separates three outcomes: a parsed member, a member with an error, and a name that is no struct
// member. The return value is true for the first two, so a caller must look at the error text as
// well.
TEST(GpuProgramParameters, StructMemberNames)
{
    struct Case
    {
        const char* name;
        bool member;
        const char* structName;
        const char* memberName;
        int32_t index;
        const char* error;
    };
    // An unreadable index sets outIndex to 0, while nested arrays and plain names leave it alone.
    // "S[00].m" counts as unreadable although "S[0].m" is accepted. "SArray.m" keeps the whole
    // "SArray" as its struct name and takes index 0.
    const Case cases[] = {
        { "S[1].m", true, "S", "m", 1, "" },
        { "Lights[12].color", true, "Lights", "color", 12, "" },
        { "S[0].m", true, "S", "m", 0, "" },
        { "S[x].m", true, "", "", 0, "array index of struct parameter 'S[x].m' cannot be recognized" },
        { "S[00].m", true, "", "", 0, "array index of struct parameter 'S[00].m' cannot be recognized" },
        { "S[0].a[0].b", true, "", "", -7, "struct parameter 'S[0].a[0].b' has nested arrays" },
        { "SArray.m", true, "SArray", "m", 0, "" },
        { "plain", false, "", "", -7, "" },
        { "a[2]", false, "", "", -7, "" },
    };
    for (const Case& c : cases)
    {
        core::string structName, memberName, error;
        // An unlikely start value: finding -7 afterwards shows that the index was not written.
        int32_t index = -7;
        EXPECT_EQ(ParseStructMemberName(c.name, structName, memberName, index, error), c.member) << c.name;
        EXPECT_STREQ(structName.c_str(), c.structName) << c.name;
        EXPECT_STREQ(memberName.c_str(), c.memberName) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_STREQ(error.c_str(), c.error) << c.name;
    }
}

// Checks how a combined source is divided between the wanted blocks and the rest.
TEST(GpuProgramParameters, IfdefBlocksSplitAStageOutOfTheSource)
{
    struct Case
    {
        const char* source;
        const char* body;
        const char* rest;
    };
    // A body runs from just after the keyword to just before its #endif, so it begins with the
    // newline or tab; the newline after #endif is dropped from the rest. VERTEXLIGHT does not
    // match, as the keyword must end there. Several bodies are joined in order, and a block that
    // is never closed stays in the rest.
    const Case cases[] = {
        { "common\n#ifdef VERTEX\nvs();\n#endif\nshared\n#ifdef FRAGMENT\nfs();\n#endif\n",
          "\nvs();\n", "common\nshared\n#ifdef FRAGMENT\nfs();\n#endif\n" },
        { "#ifdef VERTEXLIGHT\nlight\n#endif\n#ifdef VERTEX\tvs\n#endif\n", "\tvs\n", "#ifdef VERTEXLIGHT\nlight\n#endif\n" },
        { "#ifdef VERTEX\n#if A\na\n#else\nb\n#endif\nc\n#endif\ntail", "\n#if A\na\n#else\nb\n#endif\nc\n", "tail" },
        { "#ifdef VERTEX\none\n#endif\nmid\n#ifdef VERTEX\ntwo\n#endif\n", "\none\n\ntwo\n", "mid\n" },
        { "#ifdef VERTEX\none\n#endif\nmid\n#ifdef VERTEX\nopen\n", "\none\n", "mid\n#ifdef VERTEX\nopen\n" },
        { "pre\n#ifdef VERTEX\nnever closed\n", "", "pre\n#ifdef VERTEX\nnever closed\n" },
        { "no blocks here", "", "no blocks here" },
        { "#ifdef VERTEX", "", "#ifdef VERTEX" },
    };
    for (const Case& c : cases)
    {
        // Old text in the output shows that the function replaces it, even when the source has no
        // matching block.
        core::string rest("stale");
        const core::string body = ExtractIfdefBlocks("VERTEX", core::string(c.source), &rest);
        EXPECT_STREQ(body.c_str(), c.body) << c.source;
        EXPECT_STREQ(rest.c_str(), c.rest) << c.source;
        // Leaving out the rest must not change the extracted bodies.
        EXPECT_STREQ(ExtractIfdefBlocks("VERTEX", core::string(c.source), nullptr).c_str(), c.body) << c.source;
    }
}
