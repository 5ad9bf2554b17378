/*
 * Writes three objects, one external and one script type to a temporary file, opens it with
 * SerializedFile and checks that tables and values come back as given. The test runs once with
 * type trees and once without. Objects made through the fixture are destroyed by it after each
 * run.
 */
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/Serialization/SerializedTestObject.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// The parameter tells whether the writer stores type trees.
class SerializedFileWriterTest : public ::testing::TestWithParam<bool>
{
protected:
    void TearDown() override
    {
        // Done here so that the objects are also destroyed when an ASSERT leaves the test early.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    SerializedTestObject* Make(int32_t value, const char* label, std::initializer_list<int32_t> items)
    {
        SerializedTestObject* object = SerializedTestObject::Produce();
        m_Objects.push_back(object);
        object->m_Value = value;
        // Derived from value, so objects with different values differ in this field too: 3 gives
        // 1.5.
        object->m_Scale = value * 0.5f;
        object->m_Label = label;
        for (int32_t item : items)
            object->m_Items.push_back(item);
        return object;
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Objects;
};

// Every file the writer produces opens, lists its objects in path-id order with their class,
// keeps script types and externals, and reads every object back equal through the fast reader.
TEST_P(SerializedFileWriterTest, WrittenFileOpensAndReadsBackEqual)
{
    const bool withTypeTrees = GetParam();
    SerializedFileWriter writer(withTypeTrees);
    // Added in the order 9, 2, 5, so finding 2, 5, 9 in the file shows that the writer sorts. The
    // labels and item counts differ to give the objects different sizes, which puts the alignment
    // between them to the test.
    std::vector<std::pair<int64_t, SerializedTestObject*> > stored = {
        { 9, Make(3, "third", { 7, 8, 9 }) },
        { 2, Make(1, "first", {}) },
        { 5, Make(-2, "a longer label that crosses an alignment boundary", { 1 }) },
    };
    FileIdentifier external;
    external.pathName = "sharedassets0.assets";
    external.type = 2;
    external.guid = GUID { { 1, 2, 3, 4 } };
    writer.AddExternal(external);
    const int16_t script = writer.AddScriptType(ScriptTypeReference { 1, 12345678901ll });
    // Only object 5 has a script type, so three objects of one class need two type entries: 2 and
    // 9 share one, 5 has its own.
    for (auto& [pathID, object] : stored)
        writer.AddObject(pathID, *object, pathID == 5 ? script : -1);
    const std::string path = m_Folder.Child("written.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
    ASSERT_EQ(file->Open(path.c_str(), ResourceImageGroup {}, 7168, 0), kSerializedFileOpened);
    EXPECT_EQ(file->HasTypeTrees(), withTypeTrees);
    ASSERT_EQ(file->GetObjects().size(), 3u);
    EXPECT_EQ(file->GetObjects()[0].pathID, 2);
    EXPECT_EQ(file->GetObjects()[1].pathID, 5);
    EXPECT_EQ(file->GetHighestObjectID(), 9);
    // Readers align fields relative to the file, so each object starts aligned.
    for (const ObjectTableEntry& entry : file->GetObjects())
        EXPECT_EQ(entry.byteStart % 8, 0u) << entry.pathID;
    // An id between two stored ones, which a lookup settling for a neighbour would wrongly report.
    EXPECT_FALSE(file->HasObject(4));
    ASSERT_EQ(file->GetExternalCount(), 1u);
    EXPECT_TRUE(file->GetExternal(0).pathName == "sharedassets0.assets");
    EXPECT_EQ(file->GetExternal(0).type, 2);
    EXPECT_EQ(file->GetExternal(0).guid, external.guid);

    const TypeRecord* type = nullptr;
    ScriptTypeReference reference {};
    MemLabelId label = kMemDefault;
    ASSERT_TRUE(file->GetProduceInfo(5, type, reference, label));
    EXPECT_EQ(type, &SerializedTestObject::s_TypeRecord);
    EXPECT_EQ(reference.localFileIndex, 1);
    EXPECT_EQ(reference.localPathID, 12345678901ll);
    ASSERT_TRUE(file->GetProduceInfo(2, type, reference, label));
    // The variable still held object 5's script reference, so -1 shows that this lookup overwrote
    // it.
    EXPECT_EQ(reference.localFileIndex, -1);

    for (auto& [pathID, original] : stored)
    {
        SCOPED_TRACE(pathID);
        EXPECT_EQ(file->GetObjectType(pathID), &SerializedTestObject::s_TypeRecord);
        // Starts with values unlike those of the three originals, so equality can only come from
        // reading. Make also registers the copy for TearDown.
        SerializedTestObject* copy = Make(0, "", {});
        const TypeTree* storedTree = nullptr;
        // Starts as true, so the check below proves that ReadObject cleared it.
        bool converted = true;
        file->ReadObject(pathID, 0, true, &storedTree, &converted, *copy);
        EXPECT_TRUE(copy->SameValues(*original));
        EXPECT_FALSE(converted);
        EXPECT_EQ(storedTree != nullptr, withTypeTrees);
        EXPECT_TRUE(copy->IsPersistent());
    }
    file->Release();
}

INSTANTIATE_TEST_SUITE_P(TypeTrees, SerializedFileWriterTest, ::testing::Bool());
}
