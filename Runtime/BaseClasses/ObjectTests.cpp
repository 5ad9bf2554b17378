/*
 * Tests ids, type checks, lookup, loading, destruction, listeners, managed wrappers and the flag
 * word of Object. Two small classes, and a record whose factory makes the wrong class, are
 * registered at start-up so that Produce and the range checks have real types to work on. The
 * object tables are shared by the whole process, so each test destroys what it keeps; otherwise
 * the counts in other tests would change.
 */
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/BaseClasses/Object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Raised only by TestObject. Tests compare it with a value saved beforehand, because it is never
// set back to zero.
int s_Cleanups = 0;

// Counts its clean-ups, which shows that an object was destroyed even when Produce returned null
// and the test never saw it.
class TestObject : public Object
{
public:
    explicit TestObject(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    void CleanupBeforeDestroy() override { ++s_Cleanups; }
    // The first label is used for the allocation and the second goes into the flag word. They must
    // agree, because DeleteRemovedObject frees the memory under the label stored in the object.
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<TestObject>(label, label); }
};

// A sibling of TestObject: both derive directly from Object, so neither lies in the other's index
// range. It does not count clean-ups.
class OtherObject : public Object
{
public:
    explicit OtherObject(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<OtherObject>(label, label); }
};

TypeRecord TestObject::s_TypeRecord {};
TypeRecord OtherObject::s_TypeRecord {};
TypeRecord s_MislabelledRecord {};  // derives from TestObject, but its factory makes an OtherObject

void RegisterObjectTestTypes()
{
    RegisterTestType(&TestObject::s_TypeRecord, "TestObject", 990001, &Object::s_TypeRecord, TestObject::Create);
    RegisterTestType(&OtherObject::s_TypeRecord, "OtherObject", 990002, &Object::s_TypeRecord, OtherObject::Create);
    RegisterTestType(&s_MislabelledRecord, "MislabelledObject", 990003, &TestObject::s_TypeRecord, OtherObject::Create);
}
// Constructed during static initialization, before any test body runs.
const TestTypesAtStartUp s_ObjectTestTypes(RegisterObjectTestTypes);

class ObjectTest : public ::testing::Test
{
protected:
    static Object* MakeTest() { return Object::Produce(&TestObject::s_TypeRecord, &TestObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault); }

    // Counts live objects of type and of its subclasses, so passing Object's record counts every
    // registered object.
    static size_t LiveCount(const TypeRecord* type)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(type, objects, false);
        return objects.size();
    }
};

// The first ids can be seen only in a process that has drawn none yet, so this body runs in a
// child process and passes its result on as printed text. Outside a child it returns at once.
TEST(ObjectIds, DISABLED_ChildFirstRunTimeIds)
{
    if (!IsChildTestProcess())
        return;
    const InstanceID first = Object::AllocateNextLowestInstanceID();
    const InstanceID second = Object::AllocateNextLowestInstanceID();
    printf("ids=%d,%d\n", first, second);
}

TEST(ObjectIds, FirstRunTimeIdsAreMinusTwelveThenMinusFourteen)
{
    ChildProcessResult child = RunTestInChildProcess("ObjectIds.DISABLED_ChildFirstRunTimeIds");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // The line break in the expected text matters: without it, an id such as -140 would match too.
    EXPECT_NE(child.output.find("ids=-12,-14\n"), std::string::npos) << child.output;
}

TEST_F(ObjectTest, ProducedObjectsShareTheIdCounterAndAreFoundById)
{
    Object* first = MakeTest();
    // Drawing a bare id between two objects shows that both uses share one counter. If first gets
    // -12, handle is -14 and second is -16.
    const InstanceID handle = Object::AllocateNextLowestInstanceID();
    Object* second = MakeTest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->GetInstanceID(), 0);
    EXPECT_EQ(handle, first->GetInstanceID() - 2);
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 4);
    EXPECT_EQ(Object::IDToPointer(first->GetInstanceID()), first);
    EXPECT_EQ(second->GetRuntimeTypeIndex(), TestObject::s_TypeRecord.runtimeTypeIndex);
    EXPECT_TRUE(second->IsDerivedFrom(&Object::s_TypeRecord));
    EXPECT_FALSE(second->IsDerivedFrom(&OtherObject::s_TypeRecord));
    EXPECT_EQ(second->GetMemoryLabel(), MemLabelId(kMemBaseObject));

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&TestObject::s_TypeRecord, ids, true);
    // The count is exact, so it also fails if another test left a TestObject alive.
    ASSERT_EQ(ids.size(), 2u);
    // Later ids are lower, so the second object sorts first.
    EXPECT_EQ(ids[0], second->GetInstanceID());
    Object::DestroySingleObject(first);
    Object::DestroySingleObject(second);
}

TEST_F(ObjectTest, OnlyPositiveIdsAreLoadedFromThePersistentManager)
{
    EXPECT_EQ(Object::IDToPointer(0), nullptr);
    // A negative id that is not live gives null without a load, since IDToPointer reads only ids
    // above 0.
    EXPECT_EQ(Object::IDToPointer(-40000), nullptr);
    EXPECT_FALSE(Object::IsObjectAvailable(-40000));

    TemporaryFolder folder;
    const std::string path = folder.Child("stored.assets");
    {
        Object* stored = MakeTest();
        SerializedFileWriter writer;
        writer.AddObject(1, *stored);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        // The original is gone before the load, so the object found later must come from the file.
        Object::DestroySingleObject(stored);
    }
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(Object::IsObjectAvailable(id));
    Object* loaded = Object::IDToPointer(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), id);
    EXPECT_TRUE(loaded->IsPersistent());
    // The second lookup finds the object in the id table, so the same pointer comes back and no
    // second copy is made.
    EXPECT_EQ(Object::IDToPointer(id), loaded);

    // Destroying a loaded object forgets it: its id is never read again.
    Object::DestroySingleObject(loaded);
    // The first check shows that the object is neither live nor awaiting integration; the next one
    // permits a load and must still give null.
    EXPECT_EQ(Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad), nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(ObjectTest, ProduceOfWrongTypeReturnsNullAndRegistersNothing)
{
    const size_t before = LiveCount(&Object::s_TypeRecord);
    const int cleanups = s_Cleanups;
    // The factory makes an OtherObject, outside TestObject's range.
    EXPECT_EQ(Object::Produce(&TestObject::s_TypeRecord, &s_MislabelledRecord, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // An expected type unrelated to the one made.
    EXPECT_EQ(Object::Produce(&OtherObject::s_TypeRecord, &TestObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // The one call here that succeeds. Its object stays alive until the end, which accounts for
    // the + 1 in the live count.
    EXPECT_EQ(Object::Produce(&TestObject::s_TypeRecord, &TestObject::s_TypeRecord, 5000, kMemBaseObject, kCreateObjectDefault) != nullptr, true);
    EXPECT_EQ(Object::Produce(&OtherObject::s_TypeRecord, &TestObject::s_TypeRecord, 5001, kMemBaseObject, kCreateObjectDefault), nullptr);
    // kIDToPointerNoLoad is needed because 5001 is above 0 and would otherwise be passed on for
    // loading.
    EXPECT_EQ(Object::IDToPointerThreadSafe(5001, kIDToPointerNoLoad), nullptr);
    // Object's own record has no factory, so nothing is created at all.
    EXPECT_EQ(Object::Produce(&Object::s_TypeRecord, &Object::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // Two of the failed calls made a TestObject and destroyed it: the one with id 0 and the one
    // with id 5001. The mislabelled record made an OtherObject, which is not counted.
    EXPECT_EQ(s_Cleanups, cleanups + 2);
    EXPECT_EQ(LiveCount(&Object::s_TypeRecord), before + 1);
    Object::DestroySingleObject(Object::IDToPointer(5000));
}

TEST_F(ObjectTest, DuplicateIdKeepsTheFirstObject)
{
    Object* first = Object::Produce(&TestObject::s_TypeRecord, &TestObject::s_TypeRecord, 6000, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(&TestObject::s_TypeRecord, &TestObject::s_TypeRecord, 6000, kMemBaseObject, kCreateObjectDefault);
    // A duplicate id is no failure for Produce: the second object is returned but cannot be found
    // by its id.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Object::IDToPointer(6000), first);
    // Destroying the second must not take the id from the first.
    Object::DestroySingleObject(second);
    EXPECT_EQ(Object::IDToPointer(6000), first);
    Object::DestroySingleObject(first);
    EXPECT_EQ(Object::IDToPointerThreadSafe(6000, kIDToPointerNoLoad), nullptr);
}

// The starting values are ones that the test does not expect, so each field has to be changed by
// the callback for the checks to pass.
struct DestroyWatch
{
    int calls = 0;
    int kind = -1;
    bool persistentWhenCalled = true;
};

void WatchDestroy(void* userData, Object* object, int32_t kind)
{
    DestroyWatch* watch = static_cast<DestroyWatch*>(userData);
    ++watch->calls;
    watch->kind = kind;
    watch->persistentWhenCalled = object->IsPersistent();
}

TEST_F(ObjectTest, DestroyForgetsNotifiesAndUnregisters)
{
    Object* object = MakeTest();
    // The bit is set by hand on a run-time object so that destruction takes its persistent-manager
    // step.
    object->SetIsPersistent(true);
    DestroyWatch watch;
    object->AddEvent(WatchDestroy, &watch);
    const InstanceID id = object->GetInstanceID();
    const int cleanups = s_Cleanups;

    Object::DestroySingleObject(object);
    EXPECT_EQ(watch.calls, 1);
    EXPECT_EQ(watch.kind, kObjectEventWillDestroy);
    // The persistent bit is already clear when listeners are told, since the manager's step comes
    // before them.
    EXPECT_FALSE(watch.persistentWhenCalled);
    EXPECT_EQ(s_Cleanups, cleanups + 1);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // There is nothing to check afterwards; the call only has to return.
    Object::DestroySingleObject(nullptr);
}

struct Listener
{
    Object* object = nullptr;
    int calls = 0;
    Listener* removeOther = nullptr;
    bool removeSelf = false;
};

// Counts the call before any removal. Both removals happen while InvokeEvent is still walking the
// list, which is the case under test.
void CountAndRemove(void* userData, Object* object, int32_t)
{
    Listener* listener = static_cast<Listener*>(userData);
    ++listener->calls;
    if (listener->removeSelf)
        object->RemoveEvent(CountAndRemove, listener);
    if (listener->removeOther)
        object->RemoveEvent(CountAndRemove, listener->removeOther);
}

TEST_F(ObjectTest, ListenersMayRemoveThemselvesOrLaterOnesDuringInvoke)
{
    Object* object = MakeTest();
    Listener last, removed, self;
    // Listeners are prepended: the walk visits self, then removed, then last.
    object->AddEvent(CountAndRemove, &last);
    object->AddEvent(CountAndRemove, &removed);
    self.removeSelf = true;
    self.removeOther = &removed;
    object->AddEvent(CountAndRemove, &self);

    // self unlinks itself and then removed, whose count falls from 2 to 1, so the walk skips it.
    // The kept next pointers still lead from self through removed to last.
    object->InvokeEvent(kObjectEventBecameVisible);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(last.calls, 1);
    EXPECT_FALSE(object->HasEvent(CountAndRemove, &self));
    EXPECT_FALSE(object->HasEvent(CountAndRemove, &removed));
    EXPECT_TRUE(object->HasEvent(CountAndRemove, &last));

    object->InvokeEvent(kObjectEventBecameInvisible);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(last.calls, 2);
    Object::DestroySingleObject(object);
    // Destruction sends one more event to the listener that is left, after the two calls above.
    EXPECT_EQ(last.calls, 3);
}

TEST_F(ObjectTest, ReleasingTheWrapperClearsItsNativePointer)
{
    Object* object = MakeTest();
    // A plain buffer plays the managed object, with the native pointer at byte 16. The assertion
    // below confirms that the wrapper functions look for it there.
    alignas(8) unsigned char wrapper[24] = {};
    std::memcpy(wrapper + 16, &object, sizeof(object));
    ScriptingObjectPtr managed = reinterpret_cast<ScriptingObjectPtr>(wrapper);
    ASSERT_EQ(GetCachedPtrFromScriptingWrapper(managed), object);

    object->SetCachedManagedWrapper(managed);
    EXPECT_NE(object->GetManagedHandle().handle, -1);
    EXPECT_EQ(object->GetManagedHandle().weakness, kGCHandleStrong);
    EXPECT_EQ(GetScriptingGCHandleTarget(object->GetManagedHandle()), managed);

    // Null must do both things: clear the pointer inside the wrapper and put the handle back to
    // its empty state.
    object->SetCachedManagedWrapper(nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(managed), nullptr);
    EXPECT_EQ(object->GetManagedHandle().handle, -1);
    EXPECT_EQ(object->GetManagedHandle().weakness, 0);
    EXPECT_EQ(object->GetManagedHandle().cachedTarget, nullptr);

    // Destruction disconnects a wrapper that is still held.
    std::memcpy(wrapper + 16, &object, sizeof(object));
    object->SetCachedManagedWrapper(managed);
    Object::DestroySingleObject(object);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(managed), nullptr);
}

TEST_F(ObjectTest, FlagWordKeepsLabelHideFlagsAndTypeIndexApart)
{
    Object* object = MakeTest();
    // More bits than the field has room for: only the low seven may survive, and the label below
    // the field and the type index above it must stay as they were.
    object->SetHideFlags(0xFFFF);
    object->SetIsPersistent(true);
    EXPECT_EQ(object->GetHideFlags(), 0x7Fu);
    EXPECT_EQ(object->GetMemoryLabel(), MemLabelId(kMemBaseObject));
    EXPECT_EQ(object->GetRuntimeTypeIndex(), TestObject::s_TypeRecord.runtimeTypeIndex);
    // Cleared again so that destruction skips the persistent-manager step.
    object->SetIsPersistent(false);
    Object::DestroySingleObject(object);
}
}
