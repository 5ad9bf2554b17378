/*
 * Exercises ShaderPropertySheet, and with it ShaderPassContext and DynamicPropertySheet, checking
 * both what the calls answer and the raw value bytes. A sheet keeps two orders at once. Entries
 * are grouped by kind, floats ahead of vectors, so an index moves when an earlier kind gains an
 * entry. Values lie in one buffer in the order they were added, so a byte offset stays put. Tests
 * therefore look an index up again after adding properties, and reach raw values through
 * GetValueBuffer plus GetValueOffset. Tests that provoke an error count the messages caught by a
 * LogRecorder, which has to exist before the failing call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"

namespace
{
// Interning gives equal names equal ids, so a test can call this again for the same name instead
// of keeping the id.
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Takes the texture's base name. Tests then use the texture field for the texture's own id and
// find the companion vectors under the base name with _ST, _TexelSize or _HDR appended.
ShaderTexturePropertyName TextureName(const char* name)
{
    ShaderTexturePropertyName property;
    property.Init(name);
    return property;
}

// Compares the stored floats exactly, without converting them back from linear space. A missing
// property ends only this helper, because ASSERT_GE returns from the function it stands in; the
// calling test goes on.
void ExpectVector(const ShaderPropertySheet& sheet, const char* name, float x, float y, float z, float w)
{
    const int32_t index = sheet.FindPropertyIndex(Id(name), kShaderPropertyVector);
    ASSERT_GE(index, 0) << name;
    // The offset counts bytes, so it is added to the byte buffer before the cast to float.
    const float* value = reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.GetValueOffset(index));
    EXPECT_EQ(value[0], x) << name;
    EXPECT_EQ(value[1], y) << name;
    EXPECT_EQ(value[2], z) << name;
    EXPECT_EQ(value[3], w) << name;
}

// Player settings that render in linear or gamma space for the extent of a test.
class LinearSpace
{
public:
    // The tests pass 1 for linear space, where flagged values are converted, and 0 for gamma
    // space, where they are stored as given.
    explicit LinearSpace(int32_t colorSpace) { m_Settings.Get().m_ActiveColorSpace = colorSpace; }

private:
    ScopedPlayerSettings m_Settings;
};
}

TEST(ShaderPropertySheet, LookupsStayWithinTheirKind)
{
    ShaderPropertySheet sheet;
    EXPECT_EQ(sheet.FindFloatProperty(Id("_Shared")), -1);
    EXPECT_FALSE(sheet.HasProperty(Id("_Shared")));
    const float vector[4] = { 1, 2, 3, 4 };
    // The vector takes bytes 0-15, the float of the same name 16-19 and _Other 20-23. By index the
    // floats come first, so the vector ends at index 2 although it was added first.
    sheet.SetVector(Id("_Shared"), vector, 0);
    sheet.SetFloat(Id("_Shared"), 5.0f, 0);
    sheet.SetFloat(Id("_Other"), 6.0f, 0);
    // Floats are the first kind, so the end of their range is also their count.
    EXPECT_EQ(sheet.GetKindEnd(kShaderPropertyFloat), 2);
    EXPECT_EQ(sheet.FindPropertyIndex(Id("_Shared"), kShaderPropertyFloat), 0);
    EXPECT_EQ(sheet.FindPropertyIndex(Id("_Shared"), kShaderPropertyVector), 2);
    EXPECT_EQ(sheet.GetFloatAt(0), 5.0f);
    EXPECT_EQ(sheet.FindVectorProperty(Id("_Shared")), 0);  // the vector's value came first
    // The per-kind finders return a byte offset into the value buffer, where FindPropertyIndex
    // returns a position among the entries. -1 means absent for both.
    EXPECT_EQ(sheet.FindFloatProperty(Id("_Shared")), 16);
    EXPECT_EQ(sheet.FindMatrixProperty(Id("_Shared")), -1);
    EXPECT_TRUE(sheet.HasProperty(Id("_Other")));
}

TEST(ShaderPropertySheet, GammaColoursConvertInLinearSpaceOnly)
{
    {
        // Declared ahead of the sheet, so the colour space is set before the first value is stored
        // and outlasts the sheet.
        LinearSpace linear(1);
        ShaderPropertySheet sheet;
        sheet.SetFloat(Id("_Half"), 0.5f, kShaderPropertyFlagGamma);
        sheet.SetFloat(Id("_One"), 1.0f, kShaderPropertyFlagGamma);
        sheet.SetFloat(Id("_Two"), 2.0f, kShaderPropertyFlagGamma);
        sheet.SetFloat(Id("_Plain"), 0.5f, 0);
        // Four floats added to an empty sheet lie one after another, so values[0] to values[3]
        // follow the order of the calls above.
        const float* values = reinterpret_cast<const float*>(sheet.GetValueBuffer());
        // The sRGB curve gives ((0.5 + 0.055) / 1.055)^2.4, about 0.21404. The buffer holds this
        // linear value, while GetFloatAt converts back and returns the 0.5 that was set.
        EXPECT_NEAR(values[0], 0.21404f, 1e-5f);
        EXPECT_NEAR(sheet.GetFloatAt(0), 0.5f, 1e-5f);
        EXPECT_EQ(values[1], 1.0f);
        // Above 1 the conversion is a plain power of 2.2, so 2 becomes about 4.595. Exactly 1
        // stays 1.
        EXPECT_EQ(values[2], std::pow(2.0f, 2.2f));
        EXPECT_EQ(values[3], 0.5f);

        // The flag sticks: a later set without it still converts.
        sheet.SetFloat(Id("_Half"), 0.5f, 0);
        // The pointer taken earlier still serves here, since setting a property that already
        // exists rewrites its four bytes and adds nothing to the buffer.
        EXPECT_NEAR(values[0], 0.21404f, 1e-5f);

        // Only the first three components are colour. The fourth is alpha and must come through
        // unconverted both ways, so 0.5 is used in both places to tell them apart.
        const float colour[4] = { 0.5f, 1.0f, 0.0f, 0.5f };
        sheet.SetVector(Id("_Color"), colour, kShaderPropertyFlagGamma);
        const int32_t index = sheet.FindPropertyIndex(Id("_Color"), kShaderPropertyVector);
        // The address is worked out afresh because adding a property may move the buffer.
        const float* stored = reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.GetValueOffset(index));
        EXPECT_NEAR(stored[0], 0.21404f, 1e-5f);
        EXPECT_EQ(stored[1], 1.0f);
        EXPECT_EQ(stored[3], 0.5f);
        float back[4];
        sheet.GetVectorAt(index, back);
        EXPECT_NEAR(back[0], 0.5f, 1e-5f);
        EXPECT_EQ(back[3], 0.5f);

        const float fallback[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        // Creating the vector through its alpha stores the fallback with component 3 replaced:
        // 0.5, 0.5, 0.5, 0.25. The next call passes no flag but converts component 0 all the same,
        // because the flag was kept from the first call.
        sheet.SetVectorComponent(Id("_Tint"), 3, 0.25f, fallback, kShaderPropertyFlagGamma);
        sheet.SetVectorComponent(Id("_Tint"), 0, 0.5f, fallback, 0);
        const int32_t tint = sheet.FindPropertyIndex(Id("_Tint"), kShaderPropertyVector);
        const float* tintValue = reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.GetValueOffset(tint));
        EXPECT_NEAR(tintValue[0], 0.21404f, 1e-5f);
        EXPECT_EQ(tintValue[1], 0.5f);  // a new alpha component leaves the default unconverted
        EXPECT_EQ(tintValue[3], 0.25f);
    }
    {
        // The same flagged set in gamma space has to leave 0.5 both in the buffer and in the
        // getter's answer.
        LinearSpace gamma(0);
        ShaderPropertySheet sheet;
        sheet.SetFloat(Id("_Half"), 0.5f, kShaderPropertyFlagGamma);
        EXPECT_EQ(sheet.GetFloatAt(0), 0.5f);
        EXPECT_EQ(*reinterpret_cast<const float*>(sheet.GetValueBuffer()), 0.5f);
    }
}

TEST(ShaderPropertySheet, ArraysKeepTheirFirstSizeAndAreCapped)
{
    LogRecorder log;
    ShaderPropertySheet sheet;
    std::vector<float> values(2000, 3.0f);
    // A size of zero adds nothing and returns -1, even though the data pointer is valid.
    EXPECT_EQ(sheet.SetArray(Id("_Empty"), kShaderPropertyFloat, values.data(), 0), -1);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);

    // 2000 elements are cut to 1023 with one message, and the property is still added.
    const int32_t big = sheet.SetArray(Id("_Big"), kShaderPropertyFloat, values.data(), 2000);
    EXPECT_EQ(sheet.GetArraySize(big), 1023);
    EXPECT_EQ(log.WithPrefix("Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023).").size(), 1u);

    // A null data pointer is accepted and reserves room for four vectors, which fixes the array's
    // size for later sets.
    const int32_t four = sheet.SetArray(Id("_Four"), kShaderPropertyVector, nullptr, 4);
    EXPECT_EQ(sheet.GetArraySize(four), 4);
    // 32 floats make eight vectors, twice what _Four has room for.
    std::vector<float> vectors(32, 7.0f);
    const int32_t again = sheet.SetArray(Id("_Four"), kShaderPropertyVector, vectors.data(), 8);
    EXPECT_EQ(again, sheet.FindPropertyIndex(Id("_Four"), kShaderPropertyVector));
    EXPECT_EQ(sheet.GetArraySize(again), 4);
    EXPECT_EQ(log.WithPrefix("Property (_Four) exceeds previous array size (8 vs 4). Cap to previous size.").size(), 1u);
    const float* stored = reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.GetValueOffset(again));
    // Element 15 is the last component of the fourth vector, so the capped set did fill the whole
    // array.
    EXPECT_EQ(stored[15], 7.0f);
}

TEST(ShaderPropertySheet, AdditionPastTheOffsetRangeIsRefused)
{
    LogRecorder log;
    ShaderPropertySheet sheet;
    int32_t added = 0;
    // Each array of 1023 matrices takes 65472 bytes; the 17th would pass the 20-bit offsets.
    for (int i = 0; i < 17; ++i)
    {
        // With null data only the space is claimed. Sixteen arrays take 16 * 65472 = 1047552
        // bytes, leaving 1024 of the 1048576 that 20 bits can address; another 65472 does not fit
        // and the call returns a negative index.
        if (sheet.SetArray(Id(("_Matrices" + std::to_string(i)).c_str()), kShaderPropertyMatrix, nullptr, 1023) >= 0)
            ++added;
    }
    EXPECT_EQ(added, 16);
    EXPECT_EQ(sheet.GetPropertyCount(), 16);
    // The mask is the highest offset a descriptor can hold, so the buffer may be at most one byte
    // longer than the mask's value.
    EXPECT_LE(sheet.GetValueBufferSize(), size_t(kShaderPropertyValueOffsetMask) + 1);
    EXPECT_EQ(log.WithPrefix("Property (_Matrices16) cannot be added").size(), 1u);
    // What still fits is added.
    sheet.SetFloat(Id("_AfterFull"), 1.0f, 0);
    EXPECT_EQ(sheet.GetPropertyCount(), 17);
    // The float has index 0 although it was added last, as floats precede matrices.
    EXPECT_EQ(sheet.GetFloatAt(0), 1.0f);
}

TEST(ShaderPropertySheet, TexturesCarryTheirCompanionVectors)
{
    LogRecorder log;
    ShaderPropertySheet sheet;
    const ShaderTexturePropertyName mainTex = TextureName("_SheetMainTex");
    // Setting a null texture still creates the property, with texture id 0, and its three
    // companion vectors with neutral values.
    sheet.SetTexture(mainTex, nullptr);
    const int32_t texture = sheet.FindPropertyIndex(mainTex.texture, kShaderPropertyTexture);
    ASSERT_GE(texture, 0);
    EXPECT_EQ(sheet.GetTextureRecordAt(texture).textureID, 0);
    ExpectVector(sheet, "_SheetMainTex_ST", 1, 1, 0, 0);
    ExpectVector(sheet, "_SheetMainTex_TexelSize", 1, 1, 1, 1);
    ExpectVector(sheet, "_SheetMainTex_HDR", 1, 1, 0, 0);

    // All four numbers lie within a millionth of 1 or 0, so the scale is stored as exactly 1, 1
    // and the offset as exactly 0, 0.
    const float scale[2] = { 1.0000005f, 0.9999995f };
    const float offset[2] = { 0.0000004f, -0.0000008f };
    sheet.SetTextureScaleOffset(mainTex, scale, offset);
    ExpectVector(sheet, "_SheetMainTex_ST", 1, 1, 0, 0);
    // The scale is snapped only as a pair. With 1.5 beside it, 1.0000001 is kept as given, while
    // the offset, judged separately, still becomes 0.
    const float mixedScale[2] = { 1.0000001f, 1.5f };
    sheet.SetTextureScaleOffset(mainTex, mixedScale, offset);
    ExpectVector(sheet, "_SheetMainTex_ST", 1.0000001f, 1.5f, 0, 0);

    // Floats added later shift the vector range; the record's companion indices still hold.
    sheet.SetFloat(Id("_LateFloat"), 2.0f, 0);
    sheet.SetTextureById(mainTex, TextureID{ 9 }, 64, 32, 1.0f / 64, 1.0f / 32);
    // The texel size holds the reciprocals first and then the width and height.
    ExpectVector(sheet, "_SheetMainTex_TexelSize", 1.0f / 64, 1.0f / 32, 64, 32);
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindPropertyIndex(mainTex.texture, kShaderPropertyTexture)).dimension, 2);
    // Still three vectors: setting the texture again updates its companions instead of adding a
    // second set.
    EXPECT_EQ(sheet.GetKindEnd(kShaderPropertyVector) - sheet.GetKindBegin(kShaderPropertyVector), 3);

    // A texture of the wrong dimension is reported and stored.
    const ShaderTextureDefault volumeDefault = { "white", 2 };
    const ShaderTexturePropertyName volume = TextureName("_SheetVolume");
    // The default declares dimension 2, which is what the 3D handle set next is compared with.
    sheet.AddTextureProperty(volume, &volumeDefault);
    sheet.SetTextureHandle(volume.texture, TextureID{ 11 }, 3, 0);
    EXPECT_EQ(log.WithPrefix("Error assigning 3D texture to 2D texture property '_SheetVolume': Dimensions must match").size(), 1u);
    const ShaderTextureRecord record = sheet.GetTextureRecordAt(sheet.FindPropertyIndex(volume.texture, kShaderPropertyTexture));
    EXPECT_EQ(record.textureID, 11);
    EXPECT_EQ(record.defaultName, int32_t(0xC0000000u));

    // Clears the id in the record that holds texture 9 and leaves the record holding 11 alone.
    sheet.RemoveTextureReferences(TextureID{ 9 });
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindPropertyIndex(mainTex.texture, kShaderPropertyTexture)).textureID, 0);
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindPropertyIndex(volume.texture, kShaderPropertyTexture)).textureID, 11);

    ShaderPropertySheet copy;
    // Gives the copy an entry of its own, so the texture's vectors cannot start at index 0 or byte
    // 0 there.
    copy.SetFloat(Id("_CopyFirst"), 1.0f, 0);
    EXPECT_TRUE(copy.CopyTexturePropertyFrom(mainTex, sheet));
    EXPECT_FALSE(copy.CopyTexturePropertyFrom(TextureName("_NotThere"), sheet));
    // The size of texture 9 is still present, so removing the reference reset the id but not the
    // companion vectors.
    ExpectVector(copy, "_SheetMainTex_TexelSize", 1.0f / 64, 1.0f / 32, 64, 32);
    const int32_t copiedTexelSize = copy.FindPropertyIndex(Id("_SheetMainTex_TexelSize"), kShaderPropertyVector);
    // The copied vector must still be marked as a companion, not as an ordinary vector.
    EXPECT_NE(copy.GetDescriptor(copiedTexelSize) & kShaderPropertyCompanionBit, 0u);
}

TEST(ShaderPropertySheet, HashesFollowLayoutAndValues)
{
    const float vector[4] = { 1, 2, 3, 4 };
    ShaderPropertySheet a, b, c;
    // Sheet b differs from a only in the float's value, and c only in the vector's name id. The
    // value may change the full hash alone, while the name must change the layout hash.
    for (ShaderPropertySheet* sheet : { &a, &b, &c })
    {
        sheet->SetFloat(7, sheet == &b ? 2.0f : 1.0f, 0);
        sheet->SetVector(sheet == &c ? 9 : 8, vector, 0);
        sheet->ComputeHash();
    }
    EXPECT_NE(a.GetLayoutHash(), 0u);
    EXPECT_EQ(a.GetLayoutHash(), b.GetLayoutHash());
    EXPECT_NE(a.GetFullHash(), b.GetFullHash());
    EXPECT_NE(a.GetLayoutHash(), c.GetLayoutHash());

    // Refilling after a keep-memory clear hashes as a fresh sheet filled the same way.
    ShaderPropertySheet fresh;
    fresh.SetFloat(7, 1.0f, 0);
    fresh.SetVector(8, vector, 0);
    fresh.ComputeHash();
    // Both hashes of an emptied sheet are 0 once recomputed, so nothing of the earlier contents
    // may linger in the memory that was kept.
    c.Clear(true);
    c.ComputeHash();
    EXPECT_EQ(c.GetPropertyCount(), 0);
    EXPECT_EQ(c.GetFullHash(), 0u);
    EXPECT_EQ(c.GetLayoutHash(), 0u);
    c.SetFloat(7, 1.0f, 0);
    c.SetVector(8, vector, 0);
    c.ComputeHash();
    EXPECT_EQ(c.GetFullHash(), fresh.GetFullHash());
    EXPECT_EQ(c.GetLayoutHash(), fresh.GetLayoutHash());

    // The copy starts with its own reference count of 1 and has the source's hashes before
    // ComputeHash runs. Recomputing them from the copied contents must then change nothing.
    ShaderPropertySheet copied(kMemTempAlloc, fresh);
    EXPECT_EQ(copied.GetRefCount(), 1);
    EXPECT_EQ(copied.GetFullHash(), fresh.GetFullHash());
    copied.ComputeHash();
    EXPECT_EQ(copied.GetFullHash(), fresh.GetFullHash());
}

TEST(ShaderPropertySheet, FlatCopyIsOneBlockAndItsViewAnswersAsTheSheet)
{
    ShaderPropertySheet sheet;
    const float vector[4] = { 1, 2, 3, 4 };
    sheet.SetFloat(Id("_BlobFloat"), 0.25f, 0);
    sheet.SetVector(Id("_BlobVector"), vector, 0);
    sheet.SetTexture(TextureName("_BlobTex"), nullptr);
    sheet.ComputeHash();
    const size_t count = size_t(sheet.GetPropertyCount());
    // The sheet has six entries: a float, a vector, a texture and the texture's three companions.
    // The blob is thus 8 * 6 + 32 = 80 bytes longer than the values.
    EXPECT_EQ(sheet.GetBlobSize(), sheet.GetValueBufferSize() + 8 * count + 32);

    // Declared before the view, so the bytes are destroyed after it.
    std::vector<uint8_t> blob(sheet.GetBlobSize());
    sheet.WriteBlob(blob.data());
    ShaderPropertySheet view;
    ASSERT_TRUE(view.ReadBlobView(blob.data(), blob.size()));
    EXPECT_EQ(view.GetPropertyCount(), sheet.GetPropertyCount());
    EXPECT_EQ(view.GetFullHash(), sheet.GetFullHash());
    EXPECT_EQ(view.GetLayoutHash(), sheet.GetLayoutHash());
    for (const char* name : { "_BlobFloat", "_BlobVector", "_BlobTex", "_BlobTex_ST" })
    {
        // Each name is tried under every kind, so the view has to agree on misses as well as on
        // hits.
        for (int kind = 0; kind < kShaderPropertyKindCount; ++kind)
            EXPECT_EQ(view.FindPropertyIndex(Id(name), ShaderPropertyKind(kind)), sheet.FindPropertyIndex(Id(name), ShaderPropertyKind(kind))) << name;
    }
    EXPECT_EQ(view.GetFloatAt(view.FindPropertyIndex(Id("_BlobFloat"), kShaderPropertyFloat)), 0.25f);
    view.ComputeHash();
    EXPECT_EQ(view.GetFullHash(), sheet.GetFullHash());

    ShaderPropertySheet broken;
    // 20 bytes are fewer than the fixed 32 in the size formula above, so the read must be refused.
    EXPECT_FALSE(broken.ReadBlobView(blob.data(), 20));
}

TEST(ShaderPassContext, CopyTakesKeywordsSheetAndFlags)
{
    ShaderPassContext source;
    source.word = 3;
    source.keywords.Enable(25);
    source.properties.SetFloat(Id("_ContextFloat"), 4.0f, 0);
    // Set explicitly so that the comparison at the end covers this field too.
    source.ownStencil = 0;
    ShaderPassContext copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.word, 3u);
    EXPECT_TRUE(copy.keywords.IsEnabled(25));
    // 0 is the byte offset of the sheet's first value, not a truth value; a missing float would
    // give -1.
    EXPECT_EQ(copy.properties.FindFloatProperty(Id("_ContextFloat")), 0);
    EXPECT_EQ(copy.ownStencil, 0);
}

// A snapshot of a sheet's entries split by kind. Positions count from the start of the kind, so
// snapshots stay comparable when another kind grows.
struct SheetLayout
{
    std::vector<int32_t> names[kShaderPropertyKindCount];
    std::vector<uint32_t> descriptors[kShaderPropertyKindCount];
};

// Walks each kind's index range from begin to end, which keeps the entries in sheet order.
SheetLayout LayoutOf(const ShaderPropertySheet& sheet)
{
    SheetLayout layout;
    for (int32_t kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        for (int32_t index = sheet.GetKindBegin(ShaderPropertyKind(kind)); index < sheet.GetKindEnd(ShaderPropertyKind(kind)); ++index)
        {
            layout.names[kind].push_back(sheet.GetPropertyName(index));
            layout.descriptors[kind].push_back(sheet.GetDescriptor(index));
        }
    }
    return layout;
}

TEST(ShaderPropertySheet, PendingPropertiesJoinTheirSectionsKeepingTheirOffsets)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_A"), 1.0f, 0);
    sheet.SetFloat(Id("_B"), 2.0f, 0);
    sheet.SetVector(Id("_V"), Vector4f(1, 2, 3, 4), 0);
    const float matrix[16] = { 1 };
    sheet.SetMatrix(Id("_M"), matrix, 0);
    sheet.SetBuffer(Id("_Buf"), 7, 0);
    // Taken before anything is pending, to show later that the commit appends to each kind without
    // altering these entries.
    const SheetLayout before = LayoutOf(sheet);

    // Nothing pending: nothing moves.
    sheet.CommitPendingProperties();
    EXPECT_EQ(LayoutOf(sheet).names[0], before.names[0]);
    EXPECT_EQ(sheet.GetPropertyCount(), 5);

    // Adding returns the value's byte offset at once, before the property can be found by the
    // normal lookups. The kinds are mixed on purpose, so the commit has to sort them into their
    // sections.
    const int32_t floatOffset = sheet.AddPendingProperty(Id("_PF"), kShaderPropertyFloat, 1);
    const int32_t vectorOffset = sheet.AddPendingProperty(Id("_PV"), kShaderPropertyVector, 2);
    const int32_t matrixOffset = sheet.AddPendingProperty(Id("_PM"), kShaderPropertyMatrix, 1);
    const int32_t secondFloatOffset = sheet.AddPendingProperty(Id("_PF2"), kShaderPropertyFloat, 1);
    // Textures cannot be pending: the call returns -1.
    EXPECT_EQ(sheet.AddPendingProperty(Id("_PT"), kShaderPropertyTexture, 1), -1);
    ASSERT_GE(floatOffset, 0);
    ASSERT_GE(secondFloatOffset, 0);

    // Pending records are found only in the pending list, by name and kind.
    EXPECT_EQ(sheet.FindPendingProperty(Id("_PV"), kShaderPropertyVector), 1);
    EXPECT_EQ(sheet.FindPendingProperty(Id("_PV"), kShaderPropertyFloat), -1);
    EXPECT_EQ(sheet.GetPendingValueOffset(2), uint32_t(matrixOffset));
    EXPECT_EQ(sheet.FindFloatProperty(Id("_PF")), -1);
    EXPECT_EQ(sheet.GetPropertyCount(), 5);

    sheet.CommitPendingProperties();
    EXPECT_EQ(sheet.GetPendingCount(), 0);
    EXPECT_EQ(sheet.FindPendingProperty(Id("_PV"), kShaderPropertyVector), -1);
    const SheetLayout after = LayoutOf(sheet);
    // Within a kind the committed entries follow the existing ones in the order they were added.
    // The two new floats also push _V from index 2 to index 4.
    const std::vector<int32_t> expectedNames[kShaderPropertyKindCount] = {
        { Id("_A"), Id("_B"), Id("_PF"), Id("_PF2") },
        { Id("_V"), Id("_PV") },
        { Id("_M"), Id("_PM") },
        {},
        { Id("_Buf") },
    };
    for (int32_t kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        EXPECT_EQ(after.names[kind], expectedNames[kind]) << kind;
        // The entries that were there keep their descriptors.
        for (size_t index = 0; index < before.descriptors[kind].size(); ++index)
            EXPECT_EQ(after.descriptors[kind][index], before.descriptors[kind][index]) << kind << " " << index;
    }
    // The offsets handed out while pending must be the ones found after the commit, so an offset
    // kept from AddPendingProperty remains usable.
    EXPECT_EQ(sheet.FindFloatProperty(Id("_PF")), floatOffset);
    EXPECT_EQ(sheet.FindFloatProperty(Id("_PF2")), secondFloatOffset);
    EXPECT_EQ(sheet.FindVectorProperty(Id("_PV")), vectorOffset);
    EXPECT_EQ(sheet.FindMatrixProperty(Id("_PM")), matrixOffset);
    EXPECT_EQ(sheet.GetArraySize(sheet.FindPropertyIndex(Id("_PV"), kShaderPropertyVector)), 2);
    EXPECT_FLOAT_EQ(sheet.GetFloatAt(sheet.FindPropertyIndex(Id("_B"), kShaderPropertyFloat)), 2.0f);

    // A committed property is set in place, like any other.
    sheet.SetFloat(Id("_PF"), 5.0f, 0);
    // Five original entries plus four committed ones; the set above must not add a tenth.
    EXPECT_EQ(sheet.GetPropertyCount(), 9);
    EXPECT_FLOAT_EQ(sheet.GetFloatAt(sheet.FindPropertyIndex(Id("_PF"), kShaderPropertyFloat)), 5.0f);
}

TEST(DynamicPropertySheet, ReportsDynamicEntriesOnlyWhileItHasSome)
{
    ShaderPropertySheet plain;
    EXPECT_FALSE(plain.HasDynamicEntries());
    // Allocated on its own because Release at the end destroys it, so it must not be touched after
    // that call.
    DynamicPropertySheet* sheet = NewObjectWithLabel<DynamicPropertySheet>(kMemTempAlloc, kMemTempAlloc);
    // Asking through the base type checks that code knowing only ShaderPropertySheet gets the
    // right answer.
    const ShaderPropertySheet& base = *sheet;
    EXPECT_FALSE(base.HasDynamicEntries());
    sheet->SetFloat(Id("_PerDraw"), 1.0f, 0);
    sheet->AddDynamicEntry(Id("_PerDraw"));
    EXPECT_TRUE(base.HasDynamicEntries());
    sheet->ClearDynamicEntries();
    EXPECT_FALSE(base.HasDynamicEntries());
    // Adds an entry again so that the list is not empty when the sheet goes away.
    sheet->AddDynamicEntry(Id("_PerDraw"));
    // The last release frees the list with the sheet.
    sheet->Release();
}
