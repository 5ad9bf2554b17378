/*
 * Exercises two id functors on small graphs of engine objects: the collector that walks strong
 * references and the table that swaps listed ids. A test class with two strong references and one
 * weak one is registered at start-up; the fixture produces instances of it and destroys them after
 * each test. The tests wire the instances together, with cycles among them, before running the
 * walk or the remap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/Remapping/IDCollectorFunctor.h"
#include "Runtime/SerializedData/Remapping/RemapFunctorTempRemapTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
class LinkedObject : public Object
{
    DECLARE_OBJECT_CLASS(LinkedObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LinkedObject(MemLabelId label) : Object(label) {}

    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<LinkedObject>(label, label); }

    PPtr<Object> first;
    PPtr<Object> second;
    PPtr<Object> weak;
};

TypeRecord LinkedObject::s_TypeRecord {};

template<class TransferFunction>
void LinkedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(first, "first", kTransferMetaFlagStrongPPtr);
    transfer.Transfer(second, "second", kTransferMetaFlagStrongPPtr);
    // The flag passed here is not the strong one, so the collector must leave whatever this field
    // names out of the set.
    transfer.Transfer(weak, "weak", 0x1);
}

IMPLEMENT_OBJECT_SERIALIZE(LinkedObject)

void RegisterIDCollectorTestTypes()
{
    RegisterTestType(&LinkedObject::s_TypeRecord, "IDCollectorTestObject", 990301, &Object::s_TypeRecord, LinkedObject::Create);
}
const TestTypesAtStartUp s_IDCollectorTestTypes(RegisterIDCollectorTestTypes);

class IDCollectorTest : public ::testing::Test
{
protected:
    LinkedObject* Make()
    {
        Object* object = Object::Produce(&LinkedObject::s_TypeRecord, &LinkedObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        // Recorded at once, so TearDown destroys the object even when an assertion ends the test
        // early.
        m_Objects.push_back(object);
        return static_cast<LinkedObject*>(object);
    }

    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(IDCollectorTest, FollowsStrongReferencesOnceAndIgnoresOthers)
{
    LinkedObject* root = Make();
    LinkedObject* shared = Make();
    LinkedObject* middle = Make();
    LinkedObject* weaklyHeld = Make();
    root->first = PPtr<Object>(middle);
    root->second = PPtr<Object>(shared);
    middle->first = PPtr<Object>(shared);
    // Closes the cycle root, middle, root. The walk ends only because an id already in the set is
    // not visited again.
    middle->second = PPtr<Object>(root);
    shared->weak = PPtr<Object>(weaklyHeld);

    InstanceIDSet ids(kMemTempAlloc);
    CollectReferencedObjects(root, ids);
    // shared is reached from both root and middle but counts once, which gives root, middle and
    // shared.
    EXPECT_EQ(3u, ids.size());
    for (Object* object : { static_cast<Object*>(root), static_cast<Object*>(shared), static_cast<Object*>(middle) })
        EXPECT_TRUE(ids.find(object->GetInstanceID()) != ids.end());
    EXPECT_TRUE(ids.find(weaklyHeld->GetInstanceID()) == ids.end());
}

TEST_F(IDCollectorTest, TempRemapTableRedirectsListedIdsOnly)
{
    LinkedObject* source = Make();
    LinkedObject* target = Make();
    LinkedObject* copy = Make();
    source->first = PPtr<Object>(target);
    source->second = PPtr<Object>(source);

    TempRemapTable table(kMemTempAlloc);
    // The functor finds old ids by binary search, so a table with more entries would have to be
    // pushed in ascending order of the old id.
    table.push_back({ target->GetInstanceID(), copy->GetInstanceID() });
    RemapFunctorTempRemapTable functor(table);
    RemapPPtr remap(0, true, functor);
    source->VirtualRedirectTransfer(remap);
    EXPECT_EQ(copy->GetInstanceID(), source->first.GetInstanceID());
    // The id of source is not in the table, so the self-reference comes back unchanged.
    EXPECT_EQ(source->GetInstanceID(), source->second.GetInstanceID());
}
