/*
 * Checks the tag manager through its public calls, in memory and through serialized data. The
 * fixture gives each test a manager of its own. The binary tests fill a plain struct that mirrors
 * the stored fields, write it and read the bytes back into the manager; the write test runs the
 * same path the other way. The converting tests also build a type tree from the writing side and
 * read by field name, which is how the older layout and absent fields are covered. Where errors
 * matter, a console capture made before the calls collects the log text.
 */
#include "Runtime/BaseClasses/Managers/TagManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// The stored form of the tag manager's settings, written field by field as a file holds them.
struct StoredTagSettings
{
    dynamic_array<core::string> tags;
    dynamic_array<core::string> layers;
    dynamic_array<SortingLayerEntry> sortingLayers;

    // A plain binary stream carries no field names, so the order of the fields and the Align calls
    // here must match the manager's own transfer. A change to the stored form has to be made on
    // both sides.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
        transfer.Align();
        transfer.Transfer(layers, "layers");
        transfer.Align();
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        transfer.Align();
    }
};

dynamic_array<core::string> Names(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> result;
    for (const char* name : names)
        result.push_back(core::string(name));
    return result;
}

SortingLayerEntry SortingLayer(const char* name, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.uniqueID = uniqueID;
    return entry;
}

// Writes source with `writer` and reads it back into target, as a serialized file would.
template<class Source, class Target>
void WriteThenRead(Source& source, Target& target, TransferFlags flags)
{
    // The size is taken from the writer's position and becomes the end of the read range. The
    // final check that the reader stops exactly there catches a field that only one side
    // transfers, even when the values compared later happen to agree.
    BlockMemoryCacheWriter memory(kMemSerialization);
    BinaryStreamWrite writer(memory, flags, -2);
    writer.Transfer(source, "Base");
    const uint64_t size = writer.GetPosition();
    // A failed ASSERT here returns from this helper only; the calling test goes on with an unread
    // target and reports further failures.
    ASSERT_TRUE(writer.Finish());
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kBlockSize);
    BinaryStreamRead reader(blocks, 0, size, flags, kMemTempAlloc);
    reader.Transfer(target, "Base");
    EXPECT_EQ(reader.End(), size);
}

// Only the first test calls Reset itself, yet others expect built-in names such as "Player" at
// once, so a manager from Object::Produce must already hold the defaults.
class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<TagManager*>(Object::Produce(&TagManager::s_TypeRecord, &TagManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use m_Manager
        // without checking it.
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override { Object::DestroySingleObject(m_Manager); }

    void Read(StoredTagSettings& settings) { WriteThenRead(settings, *m_Manager, kTransferReadWriteFromSerializedFile); }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, ResetGivesTheBuiltInTagsLayersAndSortingLayer)
{
    struct Case
    {
        // The same number is looked up as a tag id and as a layer index. The two numberings are
        // independent: 4 is no tag but is the layer "Water", while 3 is the tag "EditorOnly" and
        // an unnamed layer.
        int32_t number;
        const char* tag;
        const char* layer;
    };
    const Case cases[] = {
        { 0, "Untagged", "Default" }, { 1, "Respawn", "TransparentFX" }, { 2, "Finish", "Ignore Raycast" },
        { 3, "EditorOnly", "" }, { 4, "", "Water" }, { 5, "MainCamera", "UI" }, { 6, "Player", "" },
        { 7, "GameController", "" }, { 8, "", "" }, { 31, "", "" },
    };
    // Added before Reset so that the later lookup giving -1 proves Reset drops earlier entries and
    // doesn't merely add the defaults again.
    m_Manager->RegisterDefaultTag(20000, core::string("Temporary"));
    m_Manager->Reset();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(m_Manager->TagToString(c.number).c_str(), c.tag);
        EXPECT_STREQ(m_Manager->LayerToString(c.number).c_str(), c.layer);
        // An empty string in the table means that no tag has this number, so there is no name to
        // look up in reverse.
        if (c.tag[0] != '\0')
        {
            EXPECT_EQ(m_Manager->StringToTag(core::string(c.tag)), c.number);
        }
    }
    EXPECT_EQ(m_Manager->StringToTag(core::string("Temporary")), -1);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_STREQ(m_Manager->GetSortingLayers()[0].name.c_str(), "Default");
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].uniqueID, 0u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}

TEST_F(TagManagerTest, DuplicateRegistrationsKeepTheFirstEntryAndSaySo)
{
    ConsoleCapture console;
    // The name is taken by id 6 but id 9 is free. The two directions are filled separately: the
    // name still leads to 6, while id 9 now also answers "Player".
    m_Manager->RegisterDefaultTag(9, core::string("Player"));
    EXPECT_TRUE(console.Contains("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(m_Manager->StringToTag(core::string("Player")), 6);
    EXPECT_STREQ(m_Manager->TagToString(9).c_str(), "Player");

    // The opposite clash: id 5 is taken and the name is new, so the id keeps "MainCamera" and the
    // error speaks of the name.
    m_Manager->RegisterDefaultTag(5, core::string("Boss"));
    EXPECT_TRUE(console.Contains("Default GameObject Tag for name: Boss already registered"));
    EXPECT_STREQ(m_Manager->TagToString(5).c_str(), "MainCamera");

    m_Manager->RegisterDefaultLayer(4, core::string("Lava"));
    EXPECT_TRUE(console.Contains("Default GameObject BitMask for name: Lava already registered"));
    EXPECT_STREQ(m_Manager->LayerToString(4).c_str(), "Water");

    // Layers behave like tags here: index 9 was unnamed and takes "UI", although that name already
    // belongs to layer 5 and is reported.
    m_Manager->RegisterDefaultLayer(9, core::string("UI"));
    EXPECT_TRUE(console.Contains("Default GameObject BitMask: UI already registered"));
    EXPECT_STREQ(m_Manager->LayerToString(9).c_str(), "UI");
}

TEST_F(TagManagerTest, ReadingNumbersFileTagsAfterTheBuiltInOnesAndKeepsBuiltInLayers)
{
    StoredTagSettings settings;
    // Tags from a file are numbered by position from kFirstUserTag: "Enemy" 20000, "Pickup" 20001,
    // "Player" 20002. The last one repeats a built-in name, so the name keeps id 6 while 20002
    // still gives "Player".
    settings.tags = Names({ "Enemy", "Pickup", "Player" });
    // The position in this list is the layer index. Entries below kFirstUserLayer are ignored:
    // "Three" at 3 isn't taken over, and the empty entry at 0 doesn't erase "Default". "Ground" at
    // 8 is the first one that counts.
    settings.layers = Names({ "", "", "", "Three", "", "", "", "", "Ground", "Props" });
    settings.sortingLayers.push_back(SortingLayer("Back", 7));
    settings.sortingLayers.push_back(SortingLayer("Default", 0));
    settings.sortingLayers.push_back(SortingLayer("Front", 9));

    ConsoleCapture console;
    Read(settings);

    EXPECT_EQ(m_Manager->StringToTag(core::string("Enemy")), 20000);
    EXPECT_EQ(m_Manager->StringToTag(core::string("Pickup")), 20001);
    EXPECT_EQ(m_Manager->StringToTag(core::string("Player")), 6);
    EXPECT_STREQ(m_Manager->TagToString(20002).c_str(), "Player");
    EXPECT_TRUE(console.Contains("Default GameObject Tag: Player already registered"));

    EXPECT_STREQ(m_Manager->LayerToString(3).c_str(), "");
    EXPECT_STREQ(m_Manager->LayerToString(0).c_str(), "Default");
    EXPECT_STREQ(m_Manager->LayerToString(8).c_str(), "Ground");
    EXPECT_STREQ(m_Manager->LayerToString(9).c_str(), "Props");

    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    struct Case
    {
        uint32_t uniqueID;
        int32_t value;
    };
    // A value is the layer's position minus the position of "Default", here 1: uniqueID 7 gives 0
    // - 1 = -1 and 9 gives 2 - 1 = 1. The unknown 12345 also gives 0, so only
    // IsSortingLayerUniqueIDValid tells it from the default layer.
    for (const Case& c : { Case { 7, -1 }, Case { 0, 0 }, Case { 9, 1 }, Case { 12345, 0 } })
    {
        SCOPED_TRACE(c.uniqueID);
        EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(c.uniqueID), c.value);
        EXPECT_EQ(m_Manager->IsSortingLayerUniqueIDValid(c.uniqueID), c.uniqueID != 12345);
    }
    // The way back adds the default index. Value 2 means position 3 of three layers and -2 means
    // position -1; both lie outside the list and fall back to uniqueID 0.
    for (const Case& c : { Case { 7, -1 }, Case { 0, 0 }, Case { 9, 1 }, Case { 0, 2 }, Case { 0, -2 } })
        EXPECT_EQ(m_Manager->GetSortingLayerUniqueIDFromValue(c.value), c.uniqueID) << c.value;
}

TEST_F(TagManagerTest, WritingSavesOnlyTheFileTagsInIdOrderAndAllLayers)
{
    StoredTagSettings settings;
    // The empty name in the middle shows whether the writer keeps or drops unnamed tags.
    settings.tags = Names({ "Enemy", "", "Pickup" });
    settings.layers = Names({ "", "", "", "", "", "", "", "", "Ground" });
    Read(settings);

    struct Case
    {
        TransferFlags flags;
        dynamic_array<core::string> tags;
    };
    // Without flags the empty name is written in its place, giving three entries; with the
    // serialized-file flag it is dropped, giving two. Built-in tags appear in neither list.
    const Case cases[] = {
        { 0, Names({ "Enemy", "", "Pickup" }) },
        { kTransferReadWriteFromSerializedFile, Names({ "Enemy", "Pickup" }) },
    };
    for (const Case& c : cases)
    {
        StoredTagSettings written;
        // Reading into the plain struct shows the stored lists as they are, without the numbering
        // and defaults the manager applies on read.
        WriteThenRead(*m_Manager, written, c.flags);
        ASSERT_EQ(written.tags.size(), c.tags.size());
        for (size_t i = 0; i < c.tags.size(); ++i)
            EXPECT_STREQ(written.tags[i].c_str(), c.tags[i].c_str());
        // Only nine layers were read, but all 32 are written, built-in names included.
        ASSERT_EQ(written.layers.size(), 32u);
        EXPECT_STREQ(written.layers[5].c_str(), "UI");
        EXPECT_STREQ(written.layers[8].c_str(), "Ground");
        ASSERT_EQ(written.sortingLayers.size(), 1u);
        EXPECT_STREQ(written.sortingLayers[0].name.c_str(), "Default");
    }
}

TEST_F(TagManagerTest, ReadingWithoutADefaultSortingLayerPutsOneInFront)
{
    // Tags and layers stay empty; only the sorting layers matter here.
    StoredTagSettings settings;
    settings.sortingLayers.push_back(SortingLayer("Back", 7));
    settings.sortingLayers.push_back(SortingLayer("Front", 9));
    Read(settings);

    const dynamic_array<SortingLayerEntry>& layers = m_Manager->GetSortingLayers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_STREQ(layers[0].name.c_str(), "Default");
    EXPECT_EQ(layers[0].uniqueID, 0u);
    EXPECT_EQ(layers[1].uniqueID, 7u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    // The inserted "Default" moves the stored layers up by one, so uniqueID 9 sits at position 2
    // and its value is 2 - 0 = 2.
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(9), 2);
}

TEST_F(TagManagerTest, UnknownNamesAndNumbersGiveNeutralAnswers)
{
    ConsoleCapture console;
    EXPECT_EQ(m_Manager->StringToTag(core::string("Nothing")), -1);
    EXPECT_STREQ(m_Manager->TagToString(4).c_str(), "");
    EXPECT_STREQ(m_Manager->TagToString(-1).c_str(), "");
    // Unknown tags are answered without logging, unlike the layer indices below, which do log an
    // error.
    EXPECT_TRUE(console.Text().empty());
    for (int32_t layer : { 32, 1000, -1 })
    {
        // Cleared on each pass, so an error from an earlier index can't satisfy the check for the
        // next one. 32 is the first index past the last layer.
        console.Clear();
        EXPECT_STREQ(m_Manager->LayerToString(layer).c_str(), "") << layer;
        EXPECT_TRUE(console.Contains("Layer index out of bounds")) << layer;
    }
}

TEST_F(TagManagerTest, StringToTagWithErrorsReportsAgainstTheContextObject)
{
    // StringToTagWithErrors gets no manager argument, so the fixture's manager is put in the
    // shared slot for this test, and the previous one is kept for putting back.
    Object* previous = GetManagerFromContext(kTagManagerSlot);
    SetManagerInContext(kTagManagerSlot, m_Manager);

    struct Case
    {
        const char* name;
        int32_t tag;
        const char* error;
    };
    // A null error means the lookup must log nothing at all.
    const Case cases[] = {
        { "MainCamera", 5, nullptr },
        { "", -1, "Tag: tag name is null or empty." },
        { "Ghost", -1, "Tag: Ghost is not defined." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        EXPECT_EQ(StringToTagWithErrors(core::string(c.name), m_Manager), c.tag);
        // The context object only serves the log, so a null one must give the same tag.
        EXPECT_EQ(StringToTagWithErrors(core::string(c.name), nullptr), c.tag);
        if (c.error != nullptr)
            EXPECT_TRUE(console.Contains(c.error)) << console.Text();
        else
            EXPECT_TRUE(console.Text().empty()) << console.Text();
    }
    // The checks above are all EXPECT, so this line is reached even when they fail. An ASSERT
    // could return early and leave the slot pointing at a manager that TearDown destroys.
    SetManagerInContext(kTagManagerSlot, previous);
}
}

namespace
{
// The older stored form: every layer name in a field of its own.
struct StoredTagSettingsVersion1
{
    dynamic_array<core::string> tags;
    core::string layers[TagManager::kLayerCount];
    dynamic_array<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and the converting read needs it to tell this
        // layout from the current one, where layers are a single list.
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        transfer.Align();
        char name[32];
        for (int32_t layer = 0; layer < TagManager::kLayerCount; ++layer)
        {
            // The prefix changes at the first user layer: 7 is stored as "Builtin Layer 7" and 8
            // as "User Layer 8". Fields are matched by name, so the spelling matters.
            snprintf(name, sizeof(name), layer < 8 ? "Builtin Layer %d" : "User Layer %d", layer);
            transfer.Transfer(layers[layer], name);
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        transfer.Align();
    }
};

// Stored data without any of the tag manager's fields.
struct StoredNothing
{
    // With the manager's type name and an empty Transfer, the tree has a root without children, so
    // every field lookup comes up empty.
    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};

// "name:type " of each child of node.
std::string ChildFields(const TypeTreeIterator& node)
{
    std::string text;
    // Each entry ends in a space, which is why the expected strings end in one too.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        text += std::string(child.Name()) + ":" + child.Type() + " ";
    return text;
}
}

TEST_F(TagManagerTest, TypeTreeHasVersion2AndTheThreeNamedLists)
{
    TypeTree tree;
    BuildTypeTree(*m_Manager, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "TagManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    EXPECT_EQ(ChildFields(root), "tags:vector layers:vector m_SortingLayers:vector ");
    // The first step down reaches the "tags" vector, the second its array node, whose children are
    // the size and the element.
    const TypeTreeIterator tagArray = root.Children().Children();
    EXPECT_EQ(ChildFields(tagArray), "size:int data:string ");
    // Two Next calls reach the third field, m_SortingLayers; then down to its array, down to the
    // size, and one sibling on to the element.
    const TypeTreeIterator entry = root.Children().Next().Next().Children().Children().Next();
    EXPECT_STREQ(entry.Type(), "SortingLayerEntry");
    EXPECT_EQ(ChildFields(entry), "name:string uniqueID:unsigned int ");
}

TEST_F(TagManagerTest, ConvertingReadOfTheCurrentFormMatchesTheBinaryRead)
{
    StoredTagSettings settings;
    settings.tags = Names({ "Enemy", "Pickup" });
    settings.layers = Names({ "", "", "", "", "", "", "", "", "Ground" });
    settings.sortingLayers.push_back(SortingLayer("Back", 7));
    settings.sortingLayers.push_back(SortingLayer("Default", 0));
    Read(settings);

    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Manager);
    TypeTree tree;
    BuildTypeTree(*m_Manager, tree);
    // The plain pass must come first: the swap changes the bytes in place, and they stay swapped.
    for (bool swapped : { false, true })
    {
        SCOPED_TRACE(swapped);
        if (swapped)
            SwapBytesAlongTree(bytes, tree);
        // A fresh manager for each pass, so that values from the earlier read can't hide a failed
        // one.
        TagManager* copy = static_cast<TagManager*>(Object::Produce(&TagManager::s_TypeRecord, &TagManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadConvertingBytes(*copy, bytes, tree, swapped ? TransferFlags(kTransferSwapEndianness) : TransferFlags(0)));
        EXPECT_EQ(copy->StringToTag(core::string("Enemy")), 20000);
        EXPECT_EQ(copy->StringToTag(core::string("Pickup")), 20001);
        EXPECT_STREQ(copy->LayerToString(8).c_str(), "Ground");
        EXPECT_EQ(copy->GetDefaultSortingLayerIndex(), 1);
        // "Default" is at position 1, so value -1 is position 0, the layer "Back" with uniqueID 7.
        EXPECT_EQ(copy->GetSortingLayerUniqueIDFromValue(-1), 7u);
        Object::DestroySingleObject(copy);
    }
}

TEST_F(TagManagerTest, ConvertingReadOfVersion1TakesUserLayersFromTheirOwnFields)
{
    StoredTagSettingsVersion1 stored;
    stored.tags = Names({ "Enemy" });
    // Layer 3 lies below kFirstUserLayer and must be ignored in this form too; 8 and 31 are the
    // two ends of the user range.
    stored.layers[3] = "Three";
    stored.layers[8] = "Ground";
    stored.layers[31] = "Last";
    stored.sortingLayers.push_back(SortingLayer("Front", 9));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    EXPECT_TRUE(ReadConvertingBytes(*m_Manager, bytes, tree));
    EXPECT_EQ(m_Manager->StringToTag(core::string("Enemy")), 20000);
    EXPECT_STREQ(m_Manager->LayerToString(3).c_str(), "");
    EXPECT_STREQ(m_Manager->LayerToString(0).c_str(), "Default");
    EXPECT_STREQ(m_Manager->LayerToString(8).c_str(), "Ground");
    EXPECT_STREQ(m_Manager->LayerToString(31).c_str(), "Last");
    // No stored layer has uniqueID 0: "Default" goes in front.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_STREQ(m_Manager->GetSortingLayers()[0].name.c_str(), "Default");
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(9), 1);
}

TEST_F(TagManagerTest, ConvertingReadWithoutStoredFieldsKeepsTheDefaults)
{
    StoredNothing nothing;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(nothing);
    TypeTree tree;
    BuildTypeTree(nothing, tree);
    // Must be gone after the read: absent fields fall back to what Reset gives, not to what the
    // manager held before.
    m_Manager->RegisterDefaultTag(20000, core::string("Stale"));

    EXPECT_TRUE(ReadConvertingBytes(*m_Manager, bytes, tree));
    EXPECT_EQ(m_Manager->StringToTag(core::string("Stale")), -1);
    EXPECT_STREQ(m_Manager->LayerToString(5).c_str(), "UI");
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}
