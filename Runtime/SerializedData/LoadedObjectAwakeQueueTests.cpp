/*
 * Tests the filing, registration and awake order of LoadedObjectAwakeQueue with small probe
 * classes that record each awake in a shared list. The fixture produces probes that have an id but
 * are not yet in the id map, the state a file read leaves them in, and destroys the survivors
 * afterwards. The tests add probes in a deliberate order, register and awake them, then compare
 * the recorded ids, counted from kBaseID, with the expected sequence.
 */
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
struct AwakeCall
{
    InstanceID id;
    int32_t mode;
};

// Shared by all probes and emptied in SetUp, so a test sees its own awakes alone.
std::vector<AwakeCall> s_Awakes;

// Records its awake; may destroy another object from inside it.
class AwakeProbe : public Object
{
    DECLARE_OBJECT_CLASS(AwakeProbe, Object)
public:
    explicit AwakeProbe(MemLabelId label) : Object(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<AwakeProbe>(label, label); }

    void AwakeFromLoad(int32_t mode) override
    {
        // Recorded before the destruction below, so the list keeps the order in which awakes
        // began.
        s_Awakes.push_back({ GetInstanceID(), mode });
        if (destroyOnAwake != nullptr)
            Object::DestroySingleObject(destroyOnAwake);
    }

    Object* destroyOnAwake = nullptr;
};

// Starts zeroed; RegisterAwakeQueueTestTypes passes it to RegisterTestType before the tests use
// it.
TypeRecord AwakeProbe::s_TypeRecord {};

// Stand-ins for script classes: the execution-order registry places them in the script queue
// with the orders given.
class EarlyProbe : public AwakeProbe
{
    DECLARE_OBJECT_CLASS(EarlyProbe, AwakeProbe)
public:
    explicit EarlyProbe(MemLabelId label) : AwakeProbe(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<EarlyProbe>(label, label); }
};

class LateProbe : public AwakeProbe
{
    DECLARE_OBJECT_CLASS(LateProbe, AwakeProbe)
public:
    explicit LateProbe(MemLabelId label) : AwakeProbe(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<LateProbe>(label, label); }
};

TypeRecord EarlyProbe::s_TypeRecord {};
TypeRecord LateProbe::s_TypeRecord {};

// Far above the ids files hand out in other tests of this process.
const InstanceID kBaseID = 900000000;

void RegisterAwakeQueueTestTypes()
{
    // AwakeProbe goes first because the two registrations after it name its record as their base.
    RegisterTestType(&AwakeProbe::s_TypeRecord, "AwakeQueueTestProbe", 990501, &Object::s_TypeRecord, AwakeProbe::Create);
    RegisterTestType(&EarlyProbe::s_TypeRecord, "AwakeQueueTestEarlyProbe", 990502, &AwakeProbe::s_TypeRecord, EarlyProbe::Create);
    RegisterTestType(&LateProbe::s_TypeRecord, "AwakeQueueTestLateProbe", 990503, &AwakeProbe::s_TypeRecord, LateProbe::Create);
}
// A global object, so the registration function is handed over during static initialisation,
// before any test body runs.
const TestTypesAtStartUp s_AwakeQueueTestTypes(RegisterAwakeQueueTestTypes);

class LoadedObjectAwakeQueueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // AwakeProbe itself gets no placement, so it falls through to built-in queue 7, while the
        // two derived probes share queue 17 and differ in execution order.
        GetScriptExecutionOrderRegistry().SetQueueIndexAndOrder(&EarlyProbe::s_TypeRecord, LoadedObjectAwakeQueue::kScriptQueue, -100);
        GetScriptExecutionOrderRegistry().SetQueueIndexAndOrder(&LateProbe::s_TypeRecord, LoadedObjectAwakeQueue::kScriptQueue, 0);
    }

    void SetUp() override { s_Awakes.clear(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
        {
            // Reads the id through the pointer, so a test in which an object was destroyed must
            // first take it out of m_Objects. An object whose id maps to something else is left
            // alone here.
            if (Object::IDToPointerThreadSafe(object->GetInstanceID(), kIDToPointerNoLoad) == object)
                Object::DestroySingleObject(object);
        }
    }

    // Produced with its id set and not registered, as a read leaves it.
    AwakeProbe* MakeUnregistered(const TypeRecord* type, InstanceID id)
    {
        // This creation mode leaves the object out of the id map, which is why a lookup by its id
        // gives null until RegisterObjects.
        Object* object = Object::Produce(type, type, id, kMemBaseObject, kCreateObjectFromNonMainThread);
        m_Objects.push_back(object);
        return static_cast<AwakeProbe*>(object);
    }

    std::vector<InstanceID> AwakeOrder() const
    {
        std::vector<InstanceID> ids;
        // Taking off kBaseID lets the expectations use short numbers: 900000040 becomes 40.
        for (const AwakeCall& call : s_Awakes)
            ids.push_back(call.id - kBaseID);
        return ids;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(LoadedObjectAwakeQueueTest, ClassesGoToTheirQueues)
{
    struct Case
    {
        const TypeRecord* type;
        uint32_t queue;
    };
    // The rows cover the different routes: an exact class such as Material, a subclass such as
    // RectTransform or Texture2D, the fallback queue 7 for Mesh and AwakeProbe, and a registry
    // placement for EarlyProbe.
    const Case cases[] = {
        { &TagManager::s_TypeRecord, 0 },
        { &GameObject::s_TypeRecord, 1 },
        { &Transform::s_TypeRecord, 2 },
        { &UI::RectTransform::s_TypeRecord, 2 },
        { &Texture2D::s_TypeRecord, 3 },
        { &Material::s_TypeRecord, 5 },
        { &Mesh::s_TypeRecord, 7 },
        { &AwakeProbe::s_TypeRecord, 7 },
        { &AudioSource::s_TypeRecord, 14 },
        { &MonoBehaviour::s_TypeRecord, 17 },
        { &EarlyProbe::s_TypeRecord, 17 },
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.type->className);
        EXPECT_EQ(LoadedObjectAwakeQueue::GetQueueIndex(entry.type), entry.queue);
    }
}

TEST_F(LoadedObjectAwakeQueueTest, ScriptQueueAwakesByExecutionOrderThenLargerIdFirst)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*MakeUnregistered(&LateProbe::s_TypeRecord, kBaseID + 10));
    queue.Add(*MakeUnregistered(&EarlyProbe::s_TypeRecord, kBaseID + 20));
    queue.Add(*MakeUnregistered(&LateProbe::s_TypeRecord, kBaseID + 30));
    queue.Add(*MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 40));
    queue.RegisterObjects();
    queue.AwakeFromLoad(5);

    // 40 sits in queue 7 and precedes queue 17. There 20 leads with order -100, and 30 and 10 tie
    // at order 0, so the larger id goes first.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID> { 40, 20, 30, 10 }));
    for (const AwakeCall& call : s_Awakes)
        EXPECT_EQ(call.mode, 5);
}

TEST_F(LoadedObjectAwakeQueueTest, SortedAwakeGoesByAscendingIdWhateverTheOrder)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*MakeUnregistered(&LateProbe::s_TypeRecord, kBaseID + 30));
    queue.Add(*MakeUnregistered(&LateProbe::s_TypeRecord, kBaseID + 10));
    queue.Add(*MakeUnregistered(&EarlyProbe::s_TypeRecord, kBaseID + 20));
    queue.Add(*MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 50));
    queue.RegisterObjects();
    queue.AwakeFromLoadSorted();

    // Queue 7 still comes first with 50. Within queue 17 the execution order is ignored: 20 has
    // order -100 yet awakes between 10 and 30.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID> { 50, 10, 20, 30 }));
    for (const AwakeCall& call : s_Awakes)
        EXPECT_EQ(call.mode, 3);
}

TEST_F(LoadedObjectAwakeQueueTest, RegistersObjectsAndSkipsOnesDestroyedByAnEarlierAwake)
{
    AwakeProbe* first = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 60);
    AwakeProbe* second = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 62);
    // Both probes share queue 7 and first is added first, so second is destroyed while its item is
    // still waiting.
    first->destroyOnAwake = second;
    EXPECT_EQ(Object::IDToPointerThreadSafe(first->GetInstanceID(), kIDToPointerNoLoad), nullptr);

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*first);
    queue.Add(*second);
    queue.RegisterObjects();
    EXPECT_EQ(Object::IDToPointerThreadSafe(first->GetInstanceID(), kIDToPointerNoLoad), first);
    EXPECT_EQ(Object::IDToPointerThreadSafe(second->GetInstanceID(), kIDToPointerNoLoad), second);

    queue.AwakeFromLoad(3);
    // The destruction moved the map's removal count, so LiveObject looked up id 62, found nothing
    // and skipped the item.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID> { 60 }));
    // The last element is second, which no longer exists; TearDown would otherwise read its id
    // through a dangling pointer.
    m_Objects.pop_back();

    queue.Clear();
    EXPECT_TRUE(queue.GetQueue(7).empty());
}

// The sorted awake of objects read from files skips a queued object that an earlier awake
// destroyed, and one whose id already held another object when the queue registered.
TEST_F(LoadedObjectAwakeQueueTest, SortedAwakeSkipsObjectsDestroyedEarlierOrWhoseIdHeldAnother)
{
    // The default creation mode enters the object into the id map at once, so id 72 is taken
    // before the queue registers its own object under it.
    AwakeProbe* holder = static_cast<AwakeProbe*>(Object::Produce(&AwakeProbe::s_TypeRecord, &AwakeProbe::s_TypeRecord, kBaseID + 72, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(holder, nullptr);
    m_Objects.push_back(holder);
    AwakeProbe* first = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 70);
    AwakeProbe* duplicate = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 72);
    AwakeProbe* destroyed = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 74);
    AwakeProbe* last = MakeUnregistered(&AwakeProbe::s_TypeRecord, kBaseID + 76);
    first->destroyOnAwake = destroyed;

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    // Added from the highest id to the lowest, so first awakes before destroyed only if the queue
    // really sorts.
    for (AwakeProbe* probe : { last, destroyed, duplicate, first })
        queue.Add(*probe);
    queue.RegisterObjects();
    // The duplicate could not be inserted, which leaves the queue's all-registered mark false and
    // makes LiveObject look up each item.
    EXPECT_EQ(Object::IDToPointerThreadSafe(kBaseID + 72, kIDToPointerNoLoad), holder);

    queue.AwakeFromLoadSorted();
    // Id 72 maps to holder and not to the queued duplicate, and id 74 maps to nothing, so both
    // items are skipped.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID> { 70, 76 }));

    // Already destroyed by first's awake, so TearDown must not touch it.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), destroyed), m_Objects.end());
    // TearDown would pass over the duplicate because its id maps to holder, so it is destroyed by
    // hand.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), duplicate), m_Objects.end());
    Object::DestroySingleObject(duplicate);
    // Destroying the duplicate must not take away the map entry that belongs to holder.
    EXPECT_EQ(Object::IDToPointerThreadSafe(kBaseID + 72, kIDToPointerNoLoad), holder);
}
