/*
 * Checks the stored form of shaders by writing records to bytes, reading them back and comparing
 * exact bytes, sizes or restored values. Small builders make parameter records and a two-stage
 * pass, and a type-tree search lets a test ask about a field by name. Data is read back in two
 * ways: directly in stored order, and through a type tree that describes the layout, which is how
 * an older layout gets converted. Two local records produce data that the real types do not write
 * themselves: a first-version state and a tag list with repeats.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Tests compare ids obtained through this call with each other, so they do not depend on which
// number a name happens to get.
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Depth-first search that tests the node itself before its children, so the first match in stored
// order wins. Names such as "m_Name" occur in many nested records; only the earliest one can be
// reached this way. A null iterator means no match.
TypeTreeIterator FindField(const TypeTreeIterator& node, const char* name)
{
    if (strcmp(node.Name(), name) == 0)
        return node;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeIterator found = FindField(child, name);
        if (!found.IsNull())
            return found;
    }
    return TypeTreeIterator {};
}

// A name that is not in the tree fails the test here as well as returning false. Without that
// check, EXPECT_FALSE on a misspelt field would pass unnoticed.
bool AlignsAfter(const TypeTree& tree, const char* name)
{
    const TypeTreeIterator node = FindField(tree.Root(), name);
    EXPECT_FALSE(node.IsNull()) << name;
    return !node.IsNull() && (node.GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes) != 0;
}

// Leaves m_NameIndex at -1: the name is set as text and gets its index only when the pass's name
// table is rebuilt.
SerializedSubProgram::VectorParameter MakeVector(const char* name, int32_t index)
{
    SerializedSubProgram::VectorParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_Dim = 4;
    return parameter;
}

SerializedSubProgram::TextureParameter MakeTexture(const char* name, int32_t index)
{
    SerializedSubProgram::TextureParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_Dim = 2;
    return parameter;
}

// A pass whose vertex and fragment variants both use "_MainTex"; the fragment variant also has a
// constant buffer with a struct and two keywords.
SerializedPass MakePass()
{
    SerializedPass pass;
    // Bits 1 and 2 match the two program slots filled below, since bit k of the mask stands for
    // slot k.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);

    SerializedSubProgram vertex;
    vertex.m_VectorParams.push_back(MakeVector("_Color", 0));
    vertex.m_TextureParams.push_back(MakeTexture("_MainTex", 0));
    pass.m_Programs[1].m_SubPrograms.push_back(vertex);

    SerializedSubProgram fragment;
    fragment.m_TextureParams.push_back(MakeTexture("_MainTex", 1));
    fragment.AddConstantBuffer("PerMaterial", 64);
    // Added after the constant buffer, so it lands in "PerMaterial" and not in the variant's
    // global list.
    fragment.AddVectorParam("_Tint", 0, 0, 0, 4);
    // The struct has to exist before "Light.transform" is added. Otherwise the matrix would go
    // into the buffer itself under its full dotted name.
    fragment.AddStructParam("Light", 16, 2, 32);
    fragment.AddMatrixParam("Light.transform", 0, 0, 0, 4);
    fragment.AddConstantBufferBinding("PerMaterial", 3);
    // B is created before A so that creation order and alphabetical order disagree, which lets a
    // test tell which of the two orders the keyword indices.
    fragment.m_KeywordSet.Enable(ShaderKeyword::Create("SERIALIZED_TEST_B"));
    fragment.m_KeywordSet.Enable(ShaderKeyword::Create("SERIALIZED_TEST_A"));
    pass.m_Programs[2].m_SubPrograms.push_back(fragment);
    return pass;
}

// Returns the stored index and not the position in the table: entries are ordered by name, while
// indices are handed out in order of first use. -1 means the name has no entry.
int32_t NameTableIndex(const SerializedPass& pass, const char* name)
{
    for (const ShaderNameIndex& entry : pass.m_NameIndices)
    {
        if (strcmp(entry.name.c_str(), name) == 0)
            return entry.index;
    }
    return -1;
}
}

// A fixed value takes 4 bytes for the number, 4 for the text length, 9 for "<noninit>" and 3 of
// padding, which makes 20. Seven such values in a blend state make 140.
TEST(SerializedShader, FixedStateValueTakesTwentyBytesAndBlendStateSevenOfThem)
{
    SerializedShaderFloatValue fixed;
    fixed.val = 2.0f;
    EXPECT_EQ(WriteBinaryBytes(fixed).size(), 20u);

    SerializedShaderRTBlendState blend;
    EXPECT_EQ(WriteBinaryBytes(blend).size(), 140u);
}

TEST(SerializedShader, StateValueNamesReadAsPropertyIds)
{
    SerializedShaderFloatValue named;
    named.val = 1.0f;
    named.name = PropertyID("_Cull");
    SerializedShaderFloatValue unnamed;
    unnamed.val = 3.0f;

    SerializedShaderFloatValue namedCopy, unnamedCopy;
    // Starts with a real property id so that the read has to put -1 there; a default-constructed
    // copy would pass even if the name were ignored.
    unnamedCopy.name = PropertyID("_Other");
    ASSERT_TRUE(ReadBinaryBytes(namedCopy, WriteBinaryBytes(named)));
    ASSERT_TRUE(ReadBinaryBytes(unnamedCopy, WriteBinaryBytes(unnamed)));
    EXPECT_EQ(namedCopy.name, PropertyID("_Cull"));
    EXPECT_EQ(unnamedCopy.name, -1);
    EXPECT_EQ(unnamedCopy.val, 3.0f);

    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(unnamed);
    // The text starts at byte 8, after the 4-byte number and the 4-byte length word.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 9), "<noninit>");
}

TEST(SerializedShader, NewStateHasItsDefaults)
{
    SerializedShaderState state;
    // These defaults matter beyond new objects: a first-version state fills target 0 alone, and
    // the other seven keep what is checked here.
    for (const SerializedShaderRTBlendState& target : state.rtBlend)
    {
        EXPECT_EQ(target.srcBlend.val, 1.0f);
        EXPECT_EQ(target.destBlend.val, 0.0f);
        EXPECT_EQ(target.srcBlendAlpha.val, 1.0f);
        EXPECT_EQ(target.colMask.val, 15.0f);
        EXPECT_EQ(target.colMask.name, -1);
    }
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.gpuProgramID, -1);
    EXPECT_FALSE(state.lighting);
}

// The first state version kept one blend state directly under the state.
struct StateVersion1
{
    core::string m_Name { kMemString };
    SerializedShaderRTBlendState blend;

    // Uses the type name of the real state, so the tree built from this record describes an older
    // layout of the same type.
    static const char* GetTypeString() { return "SerializedShaderState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        // Calls the blend state's Transfer directly instead of passing it on as a named field, so
        // its seven values sit under the state without a node of their own.
        blend.Transfer(transfer);
    }
};

// 5 and 7 differ from the defaults 1 and 15, so finding them in target 0 proves they came from the
// stream. Targets 1 to 7 must still hold their defaults.
TEST(SerializedShader, VersionOneStateFillsRenderTargetZero)
{
    StateVersion1 stored;
    stored.blend.srcBlend.val = 5.0f;
    stored.blend.colMask.val = 7.0f;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);

    SerializedShaderState state;
    ASSERT_TRUE(ReadConvertingBytes(state, bytes, tree));
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_EQ(state.rtBlend[0].colMask.val, 7.0f);
    for (int target = 1; target < SerializedShaderState::kRenderTargetCount; ++target)
    {
        EXPECT_EQ(state.rtBlend[target].srcBlend.val, 1.0f) << target;
        EXPECT_EQ(state.rtBlend[target].destBlend.val, 0.0f) << target;
        EXPECT_EQ(state.rtBlend[target].colMask.val, 15.0f) << target;
    }
}

// A tag map as stored: (name, value) texts.
struct StoredTags
{
    struct Pair
    {
        // Smallest size of a stored entry: two empty texts still take a 4-byte length word each.
        enum : uint64_t { kStoredSize = 8 };
        core::string first { kMemString };
        core::string second { kMemString };
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    // A plain list, so the same name can be stored twice, which SerializedTagMap::Add would not
    // keep.
    dynamic_array<Pair> tags { kMemTempAlloc };
    static const char* GetTypeString() { return "SerializedTagMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMap(transfer, tags, "tags"); }
};

TEST(SerializedShader, TagMapKeepsTheFirstValueOfARepeatedName)
{
    StoredTags stored;
    const char* const pairs[][2] = { { "Queue", "Transparent" }, { "Queue", "Geometry" }, { "RenderType", "Opaque" } };
    for (const auto& pair : pairs)
    {
        StoredTags::Pair entry;
        entry.first = pair[0];
        entry.second = pair[1];
        stored.tags.push_back(entry);
    }

    SerializedTagMap tags;
    ASSERT_TRUE(ReadBinaryBytes(tags, WriteBinaryBytes(stored)));
    // Three pairs were stored, but the second "Queue" is dropped, which leaves two.
    EXPECT_EQ(tags.tags.size(), 2u);
    EXPECT_STREQ(ShaderTagID::GetName(tags.Find(ShaderTagID::Intern("Queue"))).c_str(), "Transparent");
    EXPECT_STREQ(ShaderTagID::GetName(tags.Find(ShaderTagID::Intern("RenderType"))).c_str(), "Opaque");

    // Written back in name order, as texts.
    SerializedTagMap reread;
    ASSERT_TRUE(ReadBinaryBytes(reread, WriteBinaryBytes(tags)));
    // Looks the tag up in lower case, so this also requires interning to give "queue" and "Queue"
    // the same id.
    EXPECT_STREQ(ShaderTagID::GetName(reread.Find(ShaderTagID::Intern("queue"))).c_str(), "Transparent");
}

// 0x80 is 128 in memory but only one byte is stored, and that byte read as signed is -128. Writing
// -128 gives 0x80 again, so the stream stays the same although the value in memory changed.
TEST(SerializedShader, NarrowFieldsAreSignExtendedAndWrittenBack)
{
    SerializedSubProgram::VectorParameter vector;
    vector.m_Type = 0x80;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(vector);
    // Name index, index and array size take 12 bytes, which puts the type at byte 12. Type and
    // dimension add one byte each, and two bytes of padding make 16.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[12], 0x80);

    SerializedSubProgram::VectorParameter read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(read.m_Type, -128);
    EXPECT_EQ(WriteBinaryBytes(read)[12], 0x80);

    // Target -1 is the case that depends on sign extension: widened without a sign, its byte would
    // come back as 255.
    ShaderBindChannel channel { 3, -1 };
    ShaderBindChannel channelRead;
    ASSERT_TRUE(ReadBinaryBytes(channelRead, WriteBinaryBytes(channel)));
    EXPECT_EQ(channelRead.target, -1);
}

TEST(SerializedShader, StreamSizesOfParameterListsAndKeywordIndices)
{
    SerializedSubProgram program;
    // The baseline already includes the count words of the empty lists, so the differences below
    // are purely the added elements.
    const size_t empty = WriteBinaryBytes(program).size();
    program.m_TextureParams.push_back(MakeTexture("_A", 0));
    program.m_TextureParams.push_back(MakeTexture("_B", 1));
    program.m_TextureParams.push_back(MakeTexture("_C", 2));
    // Each texture takes three 4-byte integers, two one-byte fields and two bytes of padding.
    EXPECT_EQ(WriteBinaryBytes(program).size(), empty + 3 * 16);
    program.m_KeywordIndices.push_back(1);
    EXPECT_EQ(WriteBinaryBytes(program).size(), empty + 3 * 16 + 4);  // two bytes and two of padding
}

// The name indices 7 and 9 differ so that the order shows in the bytes: if vectors were stored
// first, the word at byte 8 would be 9.
TEST(SerializedShader, ConstantBufferKeepsMatricesBeforeVectors)
{
    SerializedSubProgram::ConstantBuffer buffer;
    buffer.m_NameIndex = 1;
    SerializedSubProgram::MatrixParameter matrix;
    matrix.m_NameIndex = 7;
    matrix.m_RowCount = 4;
    buffer.m_MatrixParams.push_back(matrix);
    SerializedSubProgram::VectorParameter vector;
    vector.m_NameIndex = 9;
    buffer.m_VectorParams.push_back(vector);
    buffer.m_Size = 80;

    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(buffer);
    int32_t firstMemberName = 0;
    // Copied out with memcpy because a byte buffer should not be read through an integer pointer.
    memcpy(&firstMemberName, bytes.data() + 8, 4);  // after the buffer's name index and the count
    EXPECT_EQ(firstMemberName, 7);

    SerializedSubProgram::ConstantBuffer read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    ASSERT_EQ(read.m_MatrixParams.size(), 1u);
    ASSERT_EQ(read.m_VectorParams.size(), 1u);
    EXPECT_EQ(read.m_MatrixParams[0].m_NameIndex, 7);
    EXPECT_EQ(read.m_VectorParams[0].m_NameIndex, 9);
    EXPECT_EQ(read.m_Size, 80);
}

TEST(SerializedShader, BuildersPlaceParametersByName)
{
    SerializedSubProgram program;
    // No constant buffer exists yet, so this goes into the variant's global list.
    program.AddVectorParam("_Global", 0, 0, 0, 4);
    program.AddStructParam("Dropped", 0, 1, 16);  // no constant buffer yet
    program.AddConstantBuffer("Buffer", 48);
    program.AddStructParam("Light", 0, 1, 32);
    // "Light" names a struct of the last constant buffer, so the part after the dot becomes the
    // member name, and the column count 3 ends up in m_Dim.
    program.AddVectorParam("Light.color", 16, 0, 0, 3);
    // No struct is called "Other", so the name is not split and the matrix belongs to the buffer
    // itself.
    program.AddMatrixParam("Other.transform", 0, 0, 0, 4);

    ASSERT_EQ(program.m_VectorParams.size(), 1u);
    EXPECT_STREQ(program.m_VectorParams[0].m_Name.c_str(), "_Global");
    ASSERT_EQ(program.m_ConstantBuffers.size(), 1u);
    const SerializedSubProgram::ConstantBuffer& buffer = program.m_ConstantBuffers[0];
    ASSERT_EQ(buffer.m_StructParams.size(), 1u);
    ASSERT_EQ(buffer.m_StructParams[0].m_VectorMembers.size(), 1u);
    EXPECT_STREQ(buffer.m_StructParams[0].m_VectorMembers[0].m_Name.c_str(), "color");
    EXPECT_EQ(buffer.m_StructParams[0].m_VectorMembers[0].m_Dim, 3);
    ASSERT_EQ(buffer.m_MatrixParams.size(), 1u);
    EXPECT_STREQ(buffer.m_MatrixParams[0].m_Name.c_str(), "Other.transform");
}

// The second call replaces source 0 by source 2 on target 5, and the third binds nothing. The
// source map still collects all three bits, 1 + 4 + 8 = 13, so it can name sources that no
// remaining binding uses.
TEST(SerializedShader, AddChannelRebindsATargetAndSetsEverySourceBit)
{
    ParserBindChannels channels;
    channels.AddChannel(0, 5);
    channels.AddChannel(2, 5);
    channels.AddChannel(3, -1);
    ASSERT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_Channels[0].source, 2);
    EXPECT_EQ(channels.m_SourceMap, (1 << 0) | (1 << 2) | (1 << 3));
}

TEST(SerializedShader, NameTableSharesNamesAcrossStagesAndOrdersKeywordsByIndex)
{
    SerializedPass pass = MakePass();
    pass.RebuildNameIndices();

    const SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms[0];
    const SerializedSubProgram& fragment = pass.m_Programs[2].m_SubPrograms[0];
    // Index 0 goes to "_Color" because the vertex stage is visited before the fragment stage and
    // its vector names come before its texture names. The table's ordering by name does not change
    // the index.
    EXPECT_EQ(vertex.m_VectorParams[0].m_NameIndex, 0);  // the first new name
    // Both stages use "_MainTex", so they must share one index and, as counted below, one table
    // entry.
    EXPECT_EQ(vertex.m_TextureParams[0].m_NameIndex, fragment.m_TextureParams[0].m_NameIndex);
    int mainTexEntries = 0;
    for (const ShaderNameIndex& entry : pass.m_NameIndices)
        mainTexEntries += strcmp(entry.name.c_str(), "_MainTex") == 0 ? 1 : 0;
    EXPECT_EQ(mainTexEntries, 1);

    // Keywords in ascending bit order: B was created first, so it has the lower index.
    ASSERT_EQ(fragment.m_KeywordIndices.size(), 2u);
    EXPECT_EQ(fragment.m_KeywordIndices[0], NameTableIndex(pass, "SERIALIZED_TEST_B"));
    EXPECT_EQ(fragment.m_KeywordIndices[1], NameTableIndex(pass, "SERIALIZED_TEST_A"));
}

TEST(SerializedShader, PassRoundTripKeepsEveryNameAndKeywordSet)
{
    SerializedPass pass = MakePass();
    pass.m_Name = "FORWARD";
    pass.m_Tags.Add(ShaderTagID::Intern("LightMode"), ShaderTagID::Intern("ForwardBase"));
    pass.m_State.culling.name = PropertyID("_Cull");

    // Turns a pass into text from its resolved names, bindings and keyword words. Name indices are
    // left out on purpose, since a freshly built pass does not have them yet.
    auto describe = [](const SerializedPass& source) {
        std::string text;
        for (int stage = 0; stage < kSerializedProgramSlotCount; ++stage)
        {
            for (const SerializedSubProgram& program : source.m_Programs[stage].m_SubPrograms)
            {
                text += "stage " + std::to_string(stage) + ":";
                for (const SerializedSubProgram::VectorParameter& p : program.m_VectorParams)
                    text += " v " + std::string(p.m_Name.c_str());
                for (const SerializedSubProgram::TextureParameter& p : program.m_TextureParams)
                    text += " t " + std::string(p.m_Name.c_str()) + "@" + std::to_string(p.m_Index);
                for (const SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
                {
                    text += " cb " + std::string(buffer.m_Name.c_str());
                    for (const SerializedSubProgram::VectorParameter& p : buffer.m_VectorParams)
                        text += " v " + std::string(p.m_Name.c_str());
                    for (const SerializedSubProgram::StructParameter& s : buffer.m_StructParams)
                    {
                        text += " s " + std::string(s.m_Name.c_str());
                        for (const SerializedSubProgram::MatrixParameter& m : s.m_MatrixMembers)
                            text += " m " + std::string(m.m_Name.c_str());
                    }
                }
                for (const SerializedSubProgram::BufferBinding& binding : program.m_ConstantBufferBindings)
                    text += " bind " + std::string(binding.m_Name.c_str()) + "@" + std::to_string(binding.m_Index);
                // Compares the raw words of the keyword set. This works because writing and
                // reading happen in one process, where a keyword keeps its bit.
                for (int word = 0; word < 4; ++word)
                    text += " k" + std::to_string(program.m_KeywordSet.words[word]);
                text += "\n";
            }
        }
        text += source.m_Name.c_str();
        text += std::string(" ") + ShaderTagID::GetName(source.m_Tags.Find(ShaderTagID::Intern("LightMode"))).c_str();
        text += " cull " + std::to_string(source.m_State.culling.name);
        return text;
    };

    // Taken before the pass is written, so the expected text rests on what the builders set and
    // not on anything done while writing.
    const std::string expected = describe(pass);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(pass);
    SerializedPass binary;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    EXPECT_EQ(describe(binary), expected);

    // The same bytes go through the converting reader too, which finds fields by the tree instead
    // of by fixed order.
    TypeTree tree;
    BuildTypeTree(pass, tree);
    SerializedPass converted;
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    EXPECT_EQ(describe(converted), expected);
}

// The name table is empty, so neither parameter index 5 nor keyword index 6 has an entry.
// Resolving must then leave an empty name and an empty keyword set.
TEST(SerializedShader, UnknownNameIndicesLeaveNamesEmpty)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1u << 1;
    SerializedSubProgram program;
    SerializedSubProgram::VectorParameter vector;
    vector.m_NameIndex = 5;
    program.m_VectorParams.push_back(vector);
    program.m_KeywordIndices.push_back(6);
    pass.m_Programs[1].m_SubPrograms.push_back(program);
    pass.ResolveNameIndices();
    EXPECT_STREQ(pass.m_Programs[1].m_SubPrograms[0].m_VectorParams[0].m_Name.c_str(), "");
    EXPECT_EQ(pass.m_Programs[1].m_SubPrograms[0].m_KeywordSet, ShaderKeywordSet {});
}

TEST(SerializedShader, TypeTreeCarriesVersionsAndAlignment)
{
    SerializedShader shader;
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(SerializedPass {});
    shader.m_SubShaders.push_back(subShader);
    TypeTree tree;
    BuildTypeTree(shader, tree);

    // The flag is a single byte, so the stream needs padding after it to return to a four-byte
    // boundary.
    EXPECT_TRUE(AlignsAfter(tree, "m_DisableNoSubshadersMessage"));
    EXPECT_TRUE(AlignsAfter(tree, "m_SubShaders"));
    EXPECT_FALSE(AlignsAfter(tree, "m_NameIndices"));
    // Only the first "tags" node in the tree is checked, as FindField stops there.
    EXPECT_FALSE(AlignsAfter(tree, "tags"));
    const TypeTreeIterator state = FindField(tree.Root(), "m_State");
    ASSERT_FALSE(state.IsNull());
    EXPECT_STREQ(state.Type(), "SerializedShaderState");
    // The version number is what separates this layout, with its eight blend states, from the
    // first one with a single blend state.
    EXPECT_EQ(state.GetNode().m_Version, 2);
    EXPECT_EQ(FindField(tree.Root(), "m_SubPrograms").IsNull(), false);
}
