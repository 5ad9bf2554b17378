/*
 * Checks the three ways a PPtr passes through a transfer: as file and path ids in serialized
 * files, as a bare instance id in memory streams, and through an id table when references are
 * remapped to copies. Small object classes are registered at start-up so that the fixture can
 * produce them by type record. Stream writes a Links value to memory and reads it back, while the
 * file test writes two real files that refer to each other. Objects put in the fixture's list are
 * destroyed after each test, so a test that destroys one itself must also take it off the list.
 */
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
class TargetObject : public Object
{
public:
    explicit TargetObject(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<TargetObject>(label, label); }
};

// Registered directly under Object, as TargetObject is, so neither class derives from the other
// and a reference typed for one must not resolve to the other.
class UnrelatedObject : public Object
{
public:
    explicit UnrelatedObject(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<UnrelatedObject>(label, label); }
};

TypeRecord TargetObject::s_TypeRecord {};
TypeRecord UnrelatedObject::s_TypeRecord {};

// A stored object whose fields refer to objects of its own file, of another file and of none.
class LinkedObject : public Object
{
    // The two macros declare members that the class body does not spell out, among them the
    // s_TypeRecord and the Transfer template defined below.
    DECLARE_OBJECT_CLASS(LinkedObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LinkedObject(MemLabelId label) : Object(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<LinkedObject>(label, label); }

    PPtr<LinkedObject> sibling;
    PPtr<LinkedObject> other;
    PPtr<TargetObject> runTime;
};

TypeRecord LinkedObject::s_TypeRecord {};

template<class TransferFunction>
void LinkedObject::Transfer(TransferFunction& transfer)
{
    // Reading and writing run this same function, so the order of the calls is the stored order;
    // the base class part comes first in both directions.
    Super::Transfer(transfer);
    transfer.Transfer(sibling, "sibling");
    transfer.Transfer(other, "other");
    transfer.Transfer(runTime, "runTime");
}

IMPLEMENT_OBJECT_SERIALIZE(LinkedObject)

struct Links
{
    PPtr<TargetObject> target;
    PPtr<UnrelatedObject> unrelated;
    dynamic_array<PPtr<TargetObject> > targets { kMemSerialization };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Must stay the first field transferred, because FirstReference takes the first 12 bytes
        // of the stream to be this reference.
        transfer.Transfer(target, "target");
        transfer.Transfer(unrelated, "unrelated");
        transfer.Transfer(targets, "targets");
    }
};

// Pairs source ids with their copies' ids, as cloning does.
class CopyTable : public GenerateIDFunctor
{
public:
    // The first pair with a matching id wins. An id without a pair comes back unchanged, so
    // references to objects outside the copied set, and null references, keep their value.
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        for (const std::pair<InstanceID, InstanceID>& pair : pairs)
        {
            if (pair.first == id)
                return pair.second;
        }
        return id;
    }

    std::vector<std::pair<InstanceID, InstanceID> > pairs;
};

// An in-memory round trip. Write has to come before Read and FirstReference, since it fills the
// blocks and sets the size that Read uses as the end of its data.
struct Stream
{
    BlockMemoryCacheWriter memory { kMemSerialization };
    uint64_t size = 0;

    template<class T>
    void Write(T& data, TransferFlags flags)
    {
        BinaryStreamWrite writer(memory, flags, -2);
        writer.Transfer(data, "Base");
        size = writer.GetPosition();
        writer.Finish();
    }

    template<class T>
    void Read(T& data, TransferFlags flags)
    {
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kBlockSize);
        BinaryStreamRead reader(source, 0, size, flags, kMemSerialization);
        reader.Transfer(data, "Base");
        // The read must stop exactly where the write did, which catches fields that are read with
        // another width or number than they were written.
        EXPECT_EQ(reader.End(), size);
    }

    // The (file id, path id) pair at the start of the stream.
    std::pair<int32_t, int64_t> FirstReference()
    {
        std::pair<int32_t, int64_t> pair {};
        // The stream packs the two ids into 12 bytes, with the path id at offset 4, whereas
        // std::pair usually pads after the 32-bit half. Copying each half on its own avoids
        // depending on that layout or on alignment.
        memcpy(&pair.first, memory.GetCacheBlocks()[0], 4);
        memcpy(&pair.second, memory.GetCacheBlocks()[0] + 4, 8);
        return pair;
    }
};

void RegisterPPtrTestTypes()
{
    RegisterTestType(&TargetObject::s_TypeRecord, "PPtrTestTarget", 990201, &Object::s_TypeRecord, TargetObject::Create);
    RegisterTestType(&UnrelatedObject::s_TypeRecord, "PPtrTestUnrelated", 990202, &Object::s_TypeRecord, UnrelatedObject::Create);
    RegisterTestType(&LinkedObject::s_TypeRecord, "PPtrTestLinked", 990203, &Object::s_TypeRecord, LinkedObject::Create);
}
// Constructed during static initialisation, so the registration function is handed over before a
// test of this file runs; Make depends on the registered types.
const TestTypesAtStartUp s_PPtrTestTypes(RegisterPPtrTestTypes);

// Owns the objects that the tests make or load. TearDown also runs after a failed ASSERT, so
// objects already in the list are destroyed on that path too.
class PPtrTest : public ::testing::Test
{
protected:
    template<class T>
    T* Make()
    {
        // Passes 0 because these objects belong to no file; the file test calls Produce itself
        // with ids bound to a path.
        Object* object = Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(PPtrTest, FileReferencesTravelAsFileAndPathIds)
{
    TemporaryFolder folder;
    const std::string first = folder.Child("first.assets");
    const std::string second = folder.Child("second.assets");
    PersistentManager& manager = GetPersistentManager();
    // Objects of a file are those whose ids the persistent manager binds to that file.
    const InstanceID one = manager.GetInstanceIDFromPathAndLocalID(first.c_str(), 1);
    const InstanceID two = manager.GetInstanceIDFromPathAndLocalID(first.c_str(), 2);
    // Binding the id needs no file on disk: first.assets is written with a reference to this
    // object before second.assets exists.
    const InstanceID seven = manager.GetInstanceIDFromPathAndLocalID(second.c_str(), 7);
    {
        std::vector<LinkedObject*> objects;
        for (InstanceID id : { one, two, seven })
            objects.push_back(static_cast<LinkedObject*>(Object::Produce(&LinkedObject::s_TypeRecord, &LinkedObject::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault)));
        // Assigning a pointer goes through PPtr's constructor and stores only the instance id, so
        // these links do not keep the objects alive or dangle once they are destroyed.
        objects[0]->sibling = objects[1];
        objects[0]->other = objects[2];
        // This object's id is bound to no file, so the field is written as {0, 0} and has to read
        // back as null.
        objects[0]->runTime = Make<TargetObject>();
        objects[1]->sibling = objects[0];
        objects[2]->other = objects[0];

        SerializedFileWriter firstWriter;
        firstWriter.AddObject(1, *objects[0]);
        firstWriter.AddObject(2, *objects[1]);
        ASSERT_TRUE(firstWriter.WriteToFile(first.c_str()));
        SerializedFileWriter secondWriter;
        secondWriter.AddObject(7, *objects[2]);
        ASSERT_TRUE(secondWriter.WriteToFile(second.c_str()));
        for (LinkedObject* object : objects)
            Object::DestroySingleObject(object);
    }

    // Each file learnt the other as its one external.
    for (const auto& [path, external] : { std::make_pair(first, second), std::make_pair(second, first) })
    {
        SerializedFile* file = manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone);
        ASSERT_NE(file, nullptr);
        // Only the field other crosses files. The sibling links stay inside first.assets, and null
        // or run-time references name no file, so each side ends up with one external.
        ASSERT_EQ(file->GetExternalCount(), 1u);
        EXPECT_STREQ(file->GetExternal(0).pathName.c_str(), external.c_str());
    }

    // Read back, every reference names the same objects; the run-time one names none.
    LinkedObject* loaded = static_cast<LinkedObject*>(Object::IDToPointer(one));
    ASSERT_NE(loaded, nullptr);
    m_Objects.push_back(loaded);
    EXPECT_EQ(loaded->sibling.GetInstanceID(), two);
    EXPECT_EQ(loaded->other.GetInstanceID(), seven);
    EXPECT_EQ(loaded->runTime.GetInstanceID(), 0);
    // The conversion to a pointer resolves the id, reading the object from its file when it is not
    // in memory.
    LinkedObject* sibling = loaded->sibling;
    LinkedObject* other = loaded->other;
    ASSERT_NE(sibling, nullptr);
    ASSERT_NE(other, nullptr);
    // Loaded objects do not come from Make, so they are listed by hand for TearDown to destroy.
    m_Objects.push_back(sibling);
    m_Objects.push_back(other);
    EXPECT_EQ(static_cast<LinkedObject*>(sibling->sibling), loaded);
    EXPECT_EQ(static_cast<LinkedObject*>(other->other), loaded);
    EXPECT_TRUE(other->sibling.IsNull());
}

TEST_F(PPtrTest, FileReferencesNeedAFileToBeRelativeTo)
{
    // File references are relative to the file being read or written; outside both, a stored
    // pair names no object and an id writes as no reference.
    Links links;
    // The id is bound to a path and is not 0, so the zero pair expected below comes from the
    // missing file context and not from an empty reference.
    links.target = PPtr<TargetObject>(GetPersistentManager().GetInstanceIDFromPathAndLocalID("pptr-test.assets", 77));
    Stream stored;
    stored.Write(links, kTransferReadWriteFromSerializedFile);
    EXPECT_EQ(stored.FirstReference(), std::make_pair(0, int64_t(0)));

    links.target = PPtr<TargetObject>(Make<TargetObject>());
    Stream runTime;
    runTime.Write(links, kTransferReadWriteFromSerializedFile);
    EXPECT_EQ(runTime.FirstReference(), std::make_pair(0, int64_t(0)));

    Links copy;
    // Starts the copy with a live reference, so the final 0 shows that Read replaced the field and
    // did not just leave it untouched.
    copy.target = links.target;
    runTime.Read(copy, kTransferReadWriteFromSerializedFile);
    EXPECT_EQ(copy.target.GetInstanceID(), 0);
}

TEST_F(PPtrTest, StreamReferencesTravelAsInstanceIds)
{
    TargetObject* target = Make<TargetObject>();
    Links links;
    links.target = target;
    links.targets.push_back(PPtr<TargetObject>(target));
    Stream stream;
    stream.Write(links, 0);
    EXPECT_EQ(stream.FirstReference(), std::make_pair(target->GetInstanceID(), int64_t(0)));
    // Each reference takes 4 + 8 = 12 bytes: target, unrelated, then the array's 4-byte count and
    // its single element, 40 bytes in all.
    EXPECT_EQ(stream.size, 12u + 12u + 4u + 12u);

    Links copy;
    stream.Read(copy, 0);
    EXPECT_EQ(copy.target.GetInstanceID(), target->GetInstanceID());
    ASSERT_EQ(copy.targets.size(), 1u);
    EXPECT_EQ(static_cast<TargetObject*>(copy.targets[0]), target);
}

TEST_F(PPtrTest, TypedDereferenceGivesNullForAnotherClass)
{
    TargetObject* target = Make<TargetObject>();
    UnrelatedObject* unrelated = Make<UnrelatedObject>();

    EXPECT_EQ(static_cast<TargetObject*>(PPtr<TargetObject>(target->GetInstanceID())), target);
    EXPECT_EQ(static_cast<TargetObject*>(PPtr<TargetObject>(unrelated->GetInstanceID())), nullptr);
    // Object is the base of UnrelatedObject, so the derived-type check accepts it here, while the
    // line above fails on the same id.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(unrelated->GetInstanceID())), unrelated);
    EXPECT_EQ(static_cast<TargetObject*>(PPtr<TargetObject>()), nullptr);

    // Saved first, because target can no longer be asked for its id once it is destroyed.
    const InstanceID gone = target->GetInstanceID();
    Object::DestroySingleObject(target);
    // Without this TearDown would destroy the same object a second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), target));
    EXPECT_EQ(static_cast<TargetObject*>(PPtr<TargetObject>(gone)), nullptr);
}

TEST_F(PPtrTest, CloneThroughMemoryStreamRemapsReferencesToCopies)
{
    TargetObject* target = Make<TargetObject>();
    UnrelatedObject* unrelated = Make<UnrelatedObject>();
    TargetObject* outside = Make<TargetObject>();
    TargetObject* targetCopy = Make<TargetObject>();
    UnrelatedObject* unrelatedCopy = Make<UnrelatedObject>();

    Links source;
    source.target = target;
    source.unrelated = unrelated;
    // The three elements cover an object without a pair in the table, a null reference and an
    // object that has a pair.
    source.targets.push_back(PPtr<TargetObject>(outside));
    source.targets.push_back(PPtr<TargetObject>());
    source.targets.push_back(PPtr<TargetObject>(target));

    Stream stream;
    stream.Write(source, kTransferSkipHierarchyReferences);
    Links copy;
    // The ids come through the stream unchanged, so at this point copy still refers to the
    // source's objects; only the remap below moves it to the copies.
    stream.Read(copy, 0x10004080);

    CopyTable table;
    table.pairs = { { target->GetInstanceID(), targetCopy->GetInstanceID() }, { unrelated->GetInstanceID(), unrelatedCopy->GetInstanceID() } };
    // A reference that the table turns into an object of the wrong class is dropped.
    copy.targets.push_back(PPtr<TargetObject>(unrelated->GetInstanceID()));
    RemapPPtr remap(0x4080, true, table);
    // Runs Links::Transfer again, this time with each PPtr asking the table for its new id and
    // keeping it only if it resolves to an object of the field's type.
    remap.Transfer(copy, "Base");

    EXPECT_EQ(static_cast<TargetObject*>(copy.target), targetCopy);
    EXPECT_EQ(static_cast<UnrelatedObject*>(copy.unrelated), unrelatedCopy);
    ASSERT_EQ(copy.targets.size(), 4u);
    // The table returns this id as it is, and it still resolves to a TargetObject, so the
    // reference stays on the original.
    EXPECT_EQ(copy.targets[0].GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(copy.targets[1].GetInstanceID(), 0);
    EXPECT_EQ(copy.targets[2].GetInstanceID(), targetCopy->GetInstanceID());
    // The table turns unrelated's id into that of unrelatedCopy, which is not a TargetObject, so
    // Transfer stores 0 and not the mapped id.
    EXPECT_EQ(copy.targets[3].GetInstanceID(), 0);
    // The source is untouched.
    EXPECT_EQ(source.target.GetInstanceID(), target->GetInstanceID());
}
