/*
 * Writes small serialized files of probe objects into a temporary folder and checks how the
 * persistent manager opens, reads, forgets and integrates them. Tests about paths, errors and open
 * files build their own manager, while tests that dereference ids use the global one, because the
 * probe resolves its reference there. Each probe records what happens to it, and awakes go into
 * one shared list whose order the tests compare. That list and the read-time dereference id are
 * global, so the fixture resets them before a test. Ids asked for through the fixture are
 * remembered, and the objects still live under them are destroyed afterwards.
 */
#include "Runtime/SerializedData/PersistentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/ExternalData/ResourceImage.h"
#include "Runtime/SerializedData/PathNamePersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
struct AwakeCall
{
    InstanceID id;
    int32_t mode;
};

// Filled in call order by the probes' AwakeFromLoad, so its sequence is the integration order.
std::vector<AwakeCall> s_Awakes;
// While not 0, every read of a probe dereferences this id and keeps the result.
InstanceID s_DereferenceWhileReading = 0;

// A stored object with a value and one reference, kept as the file stores it and resolved
// against the file being read.
class StoredProbe : public Object
{
    DECLARE_OBJECT_CLASS(StoredProbe, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit StoredProbe(MemLabelId label) : Object(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<StoredProbe>(label, label); }

    void AwakeFromLoad(int32_t mode) override { s_Awakes.push_back({ GetInstanceID(), mode }); }
    // Keeps the running thread and a copy of value, so a test can tell where this step ran and
    // whether the data had been read by then.
    void AwakeFromLoadThreaded() override
    {
        threadedStepThread = std::this_thread::get_id();
        valueAtThreadedStep = value;
        ++threadedSteps;
    }

    int32_t value = 0;
    LocalObjectReference reference { 0, 0 };
    InstanceID referenceID = 0;       // reference resolved when read
    Object* dereferenced = nullptr;   // what the read-time dereference gave
    std::thread::id threadedStepThread;
    // Starts at -1 so that a step that never ran differs from one that saw the default value 0.
    int32_t valueAtThreadedStep = -1;
    int32_t threadedSteps = 0;
};

TypeRecord StoredProbe::s_TypeRecord {};

template<class TransferFunction>
void StoredProbe::Transfer(TransferFunction& transfer)
{
    // The writer and the reader both run this one function, so the order and names of the fields
    // stay the same on both sides.
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(reference.localFileID, "m_FileID");
    transfer.Transfer(reference.localPathID, "m_PathID");
    // Decided at compile time: the writing instantiations contain no id lookup, so storing a probe
    // neither binds ids nor dereferences anything.
    if constexpr (TransferFunction::IsReading())
    {
        // Must happen during the read, since the local file id is taken relative to the file being
        // read at that moment.
        referenceID = GetPersistentManager().LocalToInstanceID(reference);
        if (s_DereferenceWhileReading != 0)
            dereferenced = Object::IDToPointer(s_DereferenceWhileReading);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(StoredProbe)

// Registered without a factory, as a class stripped from the build would be.
class StrippedProbe : public Object
{
    DECLARE_OBJECT_CLASS(StrippedProbe, Object)
public:
    explicit StrippedProbe(MemLabelId label) : Object(label) {}
};

TypeRecord StrippedProbe::s_TypeRecord {};

// Named because the read failure test expects this number in the logged message.
const PersistentTypeID kStrippedProbeID = 990602;

std::vector<InstanceID> AwokenIDs()
{
    std::vector<InstanceID> ids;
    for (const AwakeCall& call : s_Awakes)
        ids.push_back(call.id);
    return ids;
}

// Asks the object system for its registered probes instead of dereferencing the id, because a
// dereference would load the object and so change the answer.
bool IsRegistered(InstanceID id)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&StoredProbe::s_TypeRecord, ids, false);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void RegisterPersistentManagerTestTypes()
{
    RegisterTestType(&StoredProbe::s_TypeRecord, "PersistentManagerTestProbe", 990601, &Object::s_TypeRecord, StoredProbe::Create);
    // The null factory leaves the type known by its id but impossible to create when a file is
    // read.
    RegisterTestType(&StrippedProbe::s_TypeRecord, "PersistentManagerTestStripped", kStrippedProbeID, &Object::s_TypeRecord, nullptr);
}
// A namespace-scope object, so the registration function is handed over during static
// initialization, before a test runs.
const TestTypesAtStartUp s_PersistentManagerTestTypes(RegisterPersistentManagerTestTypes);

class PersistentManagerTest : public ::testing::Test
{
protected:
    // One probe to store. { 1, 10, { 1, 7 } } is local id 1 with value 10, referring to local id 7
    // in the file's first external; { 0, 0 } refers to nothing.
    struct StoredValue
    {
        int64_t localID;
        int32_t value;
        LocalObjectReference reference;
    };

    void SetUp() override
    {
        s_Awakes.clear();
        s_DereferenceWhileReading = 0;
    }

    void TearDown() override
    {
        // Cleared before the objects are destroyed, so that no later read still dereferences an id
        // of this test.
        s_DereferenceWhileReading = 0;
        for (InstanceID id : m_Loaded)
        {
            // The lookup must not load, or cleanup would read objects the test never touched. An
            // id may be listed several times, as IDOf adds it on each call; after the first
            // destroy the lookup finds nothing.
            if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
                Object::DestroySingleObject(object);
        }
    }

    // Writes probes with the writer; externals in order.
    std::string WriteFile(const std::string& name, const std::vector<StoredValue>& values, const std::vector<std::string>& externals = {})
    {
        SerializedFileWriter writer;
        std::vector<StoredProbe*> probes;
        for (const StoredValue& stored : values)
        {
            StoredProbe* probe = static_cast<StoredProbe*>(Object::Produce(&StoredProbe::s_TypeRecord, &StoredProbe::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
            probe->value = stored.value;
            probe->reference = stored.reference;
            writer.AddObject(stored.localID, *probe);
            probes.push_back(probe);
        }
        // The order fixes the numbering: the first external is local file id 1 in the stored
        // references, the second is 2.
        for (const std::string& external : externals)
        {
            FileIdentifier identifier;
            identifier.pathName = external.c_str();
            writer.AddExternal(identifier);
        }
        const std::string path = m_Folder.Child(name);
        // An EXPECT rather than an ASSERT, because a fatal assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        // The probes live until the file has been written, so it does not matter whether the
        // writer reads them in AddObject or only now.
        for (StoredProbe* probe : probes)
            Object::DestroySingleObject(probe);
        return path;
    }

    InstanceID IDOf(const std::string& path, int64_t localID)
    {
        // Gives an id without needing the object: a local id the file does not hold gets one too,
        // which the range test relies on.
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
        m_Loaded.push_back(id);
        return id;
    }

    StoredProbe* Load(const std::string& path, int64_t localID)
    {
        // The dereference reads the object on demand, then registers and awakes it. The result is
        // null when it cannot be read.
        return static_cast<StoredProbe*>(Object::IDToPointer(IDOf(path, localID)));
    }

    TemporaryFolder m_Folder;
    std::vector<InstanceID> m_Loaded;  // destroyed after the test when live
};
}

TEST_F(PersistentManagerTest, PathsDifferingInCaseShareOneIndexAndKeepTheFirstSpelling)
{
    PathNamePersistentManager manager(kMemManager);
    // Asking without create must leave no entry behind; it only reports that the path is unknown.
    EXPECT_EQ(manager.PathToFileIndex("Data/Level0", false), -1);
    const int32_t index = manager.PathToFileIndex("Data/Level0", true);
    EXPECT_EQ(manager.PathToFileIndex("data/LEVEL0", true), index);
    // Indices are dense, so the next new path takes the next number. The differently cased
    // spelling in between used none up.
    EXPECT_EQ(manager.PathToFileIndex("data/level1", true), index + 1);
    EXPECT_STREQ(manager.FileIndexToPath(index).c_str(), "Data/Level0");
    EXPECT_STREQ(manager.FileIndexToPath(index + 7).c_str(), "");
}

TEST_F(PersistentManagerTest, ReferencesResolveRelativeToTheirFile)
{
    const std::string other = WriteFile("other.assets", { { 7, 70, { 0, 0 } } });
    // Three cases in one file: { 1, 7 } points into the external, { 0, 1 } into the file itself,
    // and { 5, 1 } names a fifth external where only one exists.
    const std::string path = WriteFile("level.assets", { { 1, 10, { 1, 7 } }, { 2, 20, { 0, 1 } }, { 3, 30, { 5, 1 } } }, { other });

    EXPECT_EQ(Load(path, 1)->referenceID, IDOf(other, 7));
    EXPECT_EQ(Load(path, 2)->referenceID, IDOf(path, 1));
    // A local file id the file does not know, and local path id 0, give no object.
    EXPECT_EQ(Load(path, 3)->referenceID, 0);
    const int32_t fileIndex = GetPersistentManager().PathToFileIndex(path.c_str(), false);
    EXPECT_EQ(GetPersistentManager().LocalToInstanceIDInFile(fileIndex, { 1, 0 }, kPersistentLockNone), 0);
}

TEST_F(PersistentManagerTest, MissingOrBrokenFilesAreRetriedOnEveryDemand)
{
    PathNamePersistentManager manager(kMemManager);
    const std::string path = m_Folder.Child("late.assets");
    EXPECT_EQ(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    EXPECT_STREQ(manager.GetLoadErrorMessage(path.c_str()).c_str(), "");

    // A file that does not exist counts neither as invalid nor as too new, so the null result
    // above is the only sign of the failure.
    EXPECT_EQ(manager.GetLoadError(path.c_str()), kSerializedFileOpened);
    EXPECT_STREQ(manager.GetDamagedFileMessage(path.c_str()).c_str(), "");

    // Raw text of nine bytes, less than the 20-byte header, which gives the numbers in the message
    // expected below. The folder's WriteFile stores plain contents, the fixture's WriteFile stores
    // probes.
    m_Folder.WriteFile("late.assets", "too short");
    EXPECT_EQ(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    EXPECT_STREQ(manager.GetLoadErrorMessage(path.c_str()).c_str(), ("Unknown error occurred while loading '" + path + "'.").c_str());
    EXPECT_EQ(manager.GetLoadError(path.c_str()), kSerializedFileInvalid);
    EXPECT_STREQ(manager.GetDamagedFileMessage(path.c_str()).c_str(), ("file '" + path + "' is damaged: truncated: file has 9 bytes, its header needs 20").c_str());

    // Cut in half, the file is named damaged with the size its header gives and the size it has.
    WriteFile("whole.assets", { { 1, 10, { 0, 0 } } });
    const std::string whole = m_Folder.ReadFile("whole.assets");
    // The halving rounds down for an odd size, and the expected message uses the same expression,
    // so the two agree for even and odd sizes.
    m_Folder.WriteFile("late.assets", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    EXPECT_STREQ(manager.GetDamagedFileMessage(path.c_str()).c_str(),
        ("file '" + path + "' is damaged: truncated: header says " + std::to_string(whole.size()) + " bytes, file has " + std::to_string(whole.size() / 2)).c_str());

    // A valid file under the same path. The next demand must open it with the same manager and
    // also clear the error, code and message left by the failed opens.
    WriteFile("late.assets", { { 1, 10, { 0, 0 } } });
    EXPECT_NE(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    EXPECT_STREQ(manager.GetLoadErrorMessage(path.c_str()).c_str(), "");
    EXPECT_EQ(manager.GetLoadError(path.c_str()), kSerializedFileOpened);
    EXPECT_STREQ(manager.GetDamagedFileMessage(path.c_str()).c_str(), "");
}

TEST_F(PersistentManagerTest, CompanionImagesAreLoadedWholeExceptStreamedData)
{
    PathNamePersistentManager manager(kMemManager);
    const std::string both = WriteFile("both.assets", { { 1, 10, { 0, 0 } } });
    // The contents differ in length, 3 and 5 bytes, so the size checks below also show that each
    // file landed in its own slot.
    m_Folder.WriteFile("both.assets.resG", "gpu");
    m_Folder.WriteFile("both.assets.res", "plain");
    m_Folder.WriteFile("both.assets.resS", "streamed");
    const std::string streamedOnly = WriteFile("streamed.assets", { { 1, 10, { 0, 0 } } });
    m_Folder.WriteFile("streamed.assets.resS", "streamed");

    SerializedFile* file = manager.GetSerializedFileByPath(both.c_str(), kPersistentLockNone);
    ASSERT_NE(file, nullptr);
    const ResourceImageGroup& images = file->GetResourceImageGroup();
    ASSERT_NE(images.images[kResourceImageGPU], nullptr);
    ASSERT_NE(images.images[kResourceImageDefault], nullptr);
    EXPECT_EQ(images.images[kResourceImageGPU]->GetSize(), 3u);
    EXPECT_EQ(images.images[kResourceImageDefault]->GetSize(), 5u);
    // The streamed file exists next to the others, yet its slot stays empty because its data is
    // not loaded along with the file.
    EXPECT_EQ(images.images[kResourceImageStreamed], nullptr);

    SerializedFile* bare = manager.GetSerializedFileByPath(streamedOnly.c_str(), kPersistentLockNone);
    ASSERT_NE(bare, nullptr);
    for (const ResourceImage* image : bare->GetResourceImageGroup().images)
        EXPECT_EQ(image, nullptr);
}

TEST_F(PersistentManagerTest, UnloadUnusedStreamsKeepsFilesWithForgottenObjects)
{
    PathNamePersistentManager manager(kMemManager);
    const std::vector<std::string> paths = {
        WriteFile("a.assets", { { 1, 10, { 0, 0 } } }),
        WriteFile("b.assets", { { 1, 10, { 0, 0 } } }),
        WriteFile("c.assets", { { 1, 10, { 0, 0 } }, { 2, 20, { 0, 0 } } }),
    };
    for (const std::string& path : paths)
        ASSERT_NE(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    const InstanceID forgotten = manager.GetInstanceIDFromPathAndLocalID(paths[2].c_str(), 2);
    // Mode 1 does two things: it unbinds the id, and it makes the open file refuse local id 2 from
    // now on. That mark lives with the open file, which is why the file must not be closed as
    // unused.
    manager.MakeObjectUnpersistent(forgotten, 1);
    EXPECT_FALSE(manager.IsObjectAvailable(forgotten));

    ConsoleCapture console;
    manager.UnloadUnusedStreams();
    // Of the three open files, a and b close; c stays because of its forgotten object.
    EXPECT_TRUE(console.Contains("Unloading 2 Unused Serialized files (Serialized files now loaded: 1)\n")) << console.Text();

    // The kept file still never gives the forgotten object, even under a new id.
    const InstanceID again = manager.GetInstanceIDFromPathAndLocalID(paths[2].c_str(), 2);
    // The old binding is gone, so asking again binds a fresh id, but the file still refuses the
    // local id behind it.
    EXPECT_NE(again, forgotten);
    EXPECT_FALSE(manager.IsObjectAvailable(again));
    EXPECT_TRUE(manager.IsObjectAvailable(manager.GetInstanceIDFromPathAndLocalID(paths[2].c_str(), 1)));
    dynamic_array<int64_t> listed(kMemTempAlloc);
    manager.ListObjectsInFile(paths[2].c_str(), listed);
    // Local id 2 is left out of the listing, so only local id 1 remains of the two stored.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], 1);
}

TEST_F(PersistentManagerTest, DereferenceLoadsRegistersAndAwakesOnce)
{
    const std::string path = WriteFile("single.assets", { { 4, 44, { 0, 0 } } });
    const InstanceID id = IDOf(path, 4);
    // True before the test has loaded the object: it is enough that the id names a stored object
    // of a creatable class.
    EXPECT_TRUE(Object::IsObjectAvailable(id));

    StoredProbe* probe = Load(path, 4);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetInstanceID(), id);
    EXPECT_EQ(probe->value, 44);
    EXPECT_TRUE(probe->IsPersistent());
    EXPECT_TRUE(IsRegistered(id));
    // This second dereference must find the registered object, not read another; the single awake
    // checked next confirms it.
    EXPECT_EQ(Object::IDToPointer(id), probe);
    ASSERT_EQ(s_Awakes.size(), 1u);
    EXPECT_EQ(s_Awakes[0].id, id);
    EXPECT_EQ(s_Awakes[0].mode, 3);
    EXPECT_EQ(probe->threadedSteps, 1);

    // A reload reads the data again and so runs the read's own work again before awaking.
    probe->value = 0;
    // With value zeroed first, a threaded step that ran without a fresh read would have recorded
    // 0. Two steps and a recorded 44 show the data came back before the step ran.
    EXPECT_TRUE(GetPersistentManager().ReloadFromDisk(probe));
    EXPECT_EQ(probe->threadedSteps, 2);
    EXPECT_EQ(probe->valueAtThreadedStep, 44);
    EXPECT_EQ(s_Awakes.size(), 2u);
}

TEST_F(PersistentManagerTest, DestroyedObjectIsNeverReadAgainWhileItsFileIsOpen)
{
    const std::string path = WriteFile("forget.assets", { { 1, 10, { 0, 0 } } });
    StoredProbe* probe = Load(path, 1);
    ASSERT_NE(probe, nullptr);
    const InstanceID id = probe->GetInstanceID();
    Object::DestroySingleObject(probe);

    // Destroying a persistent object also makes its open file forget the local id. Neither the old
    // id nor a newly bound one brings it back.
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    const InstanceID again = IDOf(path, 1);
    EXPECT_NE(again, id);
    EXPECT_EQ(Object::IDToPointer(again), nullptr);
}

TEST_F(PersistentManagerTest, ReadFailuresLogAndGiveNull)
{
    const std::string path = WriteFile("failures.assets", { { 1, 10, { 0, 0 } }, { 2, 20, { 0, 0 } } });
    {
        SerializedFileWriter writer;
        // Built directly, since the type has no factory for Object::Produce to call. Writing it
        // works; only creating it from the file fails.
        StrippedProbe* stripped = NewObjectWithLabel<StrippedProbe>(kMemBaseObject, MemLabelId(kMemBaseObject));
        writer.AddObject(1, *stripped);
        ASSERT_TRUE(writer.WriteToFile(m_Folder.Child("stripped.assets").c_str()));
        Object::DestroySingleObject(stripped);
    }

    ConsoleCapture console;
    EXPECT_EQ(Load(m_Folder.Child("stripped.assets"), 1), nullptr);
    EXPECT_TRUE(console.Contains(("Could not produce class with ID " + std::to_string(kStrippedProbeID) + ".\nThis could be caused by a class being stripped").c_str())) << console.Text();

    // A dereference from inside a read is refused; the outer read goes on.
    s_DereferenceWhileReading = IDOf(path, 2);
    // Local id 2 has only been given an id so far, so the dereference made while reading local id
    // 1 would have to start a nested read.
    StoredProbe* outer = Load(path, 1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->dereferenced, nullptr);
    EXPECT_TRUE(console.Contains("Recursive Serialization is not supported. You can't dereference a PPtr while loading.")) << console.Text();
}

TEST_F(PersistentManagerTest, LoadFileCompletelyAwakesEveryObjectInAscendingIdOrder)
{
    const std::string path = WriteFile("whole.assets", { { 1, 10, { 0, 0 } }, { 2, 20, { 0, 0 } }, { 3, 30, { 0, 0 } }, { 4, 40, { 0, 0 } } });
    // Ids bound before the load make id order differ from local id order.
    const InstanceID third = IDOf(path, 3);
    // Ids rise in the order they are bound, so local id 3 now has a lower id than local id 1. The
    // load itself binds 2 and 4 after them.
    const InstanceID first = IDOf(path, 1);

    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(path.c_str()), 0);
    // Ascending ids therefore mean local ids 3, 1, 2, 4, where awaking in table order would give
    // 1, 2, 3, 4.
    const std::vector<InstanceID> ids = { third, first, IDOf(path, 2), IDOf(path, 4) };
    EXPECT_EQ(AwokenIDs(), ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Looked up without loading, so an object the load missed shows up as null instead of
        // being read here.
        StoredProbe* probe = static_cast<StoredProbe*>(Object::IDToPointerThreadSafe(ids[i], kIDToPointerNoLoad));
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(IsRegistered(ids[i]));
    }
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(m_Folder.Child("absent.assets").c_str()), 1);
}

namespace
{
struct ThreadedLoad
{
    std::vector<InstanceID> ids;
};

void* LoadOnSecondThread(void* userData)
{
    ThreadedLoad& load = *static_cast<ThreadedLoad*>(userData);
    // The last argument has bit 0 set, so reading goes by file and local id whatever the order of
    // the ids passed in.
    GetPersistentManager().LoadObjectsThreaded(load.ids.data(), static_cast<int32_t>(load.ids.size()), nullptr, 1);
    return nullptr;
}
}

TEST_F(PersistentManagerTest, ThreadedLoadsStayOutOfTheIdMapUntilIntegrated)
{
    const std::string other = WriteFile("threaded-other.assets", { { 9, 90, { 0, 0 } } });
    const std::string path = WriteFile("threaded.assets", { { 1, 10, { 1, 9 } }, { 2, 20, { 0, 0 } } }, { other });
    // Braced initializers run left to right, so local id 2 gets the lower instance id although it
    // is read second. The order expected at the end is thus that of the ids, not that of reading.
    ThreadedLoad load { { IDOf(path, 2), IDOf(path, 1) } };

    Thread thread;
    ASSERT_EQ(thread.Start(LoadOnSecondThread, &load), 0);
    // Waits for the load to end, so the checks below do not race with it and load, which the
    // thread uses by pointer, outlives its use.
    thread.Join(false);

    for (InstanceID id : load.ids)
    {
        EXPECT_FALSE(IsRegistered(id));
        StoredProbe* probe = static_cast<StoredProbe*>(GetPersistentManager().FindAwaitingIntegration(id));
        ASSERT_NE(probe, nullptr);
        // The read's own work ran once, on the loading thread, after the data was read.
        EXPECT_EQ(probe->threadedSteps, 1);
        EXPECT_NE(probe->threadedStepThread, std::this_thread::get_id());
        EXPECT_EQ(probe->valueAtThreadedStep, probe->value);
    }
    EXPECT_TRUE(s_Awakes.empty());
    // The reference was only named, not loaded.
    EXPECT_EQ(GetPersistentManager().FindAwaitingIntegrationLocked(IDOf(other, 9), kPersistentLockNone), nullptr);

    GetPersistentManager().IntegrateAllThreadedObjects();
    // Integration awakes in ascending id order, which is the order of load.ids.
    EXPECT_EQ(AwokenIDs(), load.ids);
    for (InstanceID id : load.ids)
        EXPECT_TRUE(IsRegistered(id));
}

TEST_F(PersistentManagerTest, LoadDependenciesNowAlsoLoadsReferencedObjects)
{
    const std::string other = WriteFile("dependency.assets", { { 9, 90, { 0, 0 } } });
    const std::string path = WriteFile("dependent.assets", { { 1, 10, { 1, 9 } } }, { other });
    const InstanceID dependency = IDOf(other, 9);
    // Called only so that TearDown destroys the object; the id itself is not needed.
    IDOf(path, 1);

    PersistentManager& manager = GetPersistentManager();
    // Null local ids with count -1 select the whole file. The flag is what makes the reference to
    // the other file create its target; in the test before, such a target was not awaiting.
    ASSERT_EQ(manager.LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1, PersistentManager::kLoadDependenciesNow, nullptr, kPersistentLockNone), 0);
    Object* created = manager.FindAwaitingIntegrationLocked(dependency, kPersistentLockNone);
    ASSERT_NE(created, nullptr);
    manager.IntegrateAllThreadedObjects();
    // The pointer taken while the object was awaiting stays good: integration registers that same
    // object and makes no copy.
    EXPECT_EQ(static_cast<StoredProbe*>(created)->value, 90);
    EXPECT_TRUE(IsRegistered(dependency));
}

TEST_F(PersistentManagerTest, RangeLoadsGiveArithmeticIdsAndNonPersistentObjects)
{
    const std::string path = WriteFile("scene.assets", { { 1, 10, { 0, 0 } }, { 5, 50, { 0, 1 } } });
    const int64_t localIDs[] = { 1, 5 };
    InstanceID ids[2] = {};
    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(manager.LoadFileCompletelyThreaded(path.c_str(), localIDs, ids, 2, PersistentManager::kLoadReserveRange, nullptr, kPersistentLockNone), 0);
    // These ids come from the load and not from IDOf, so they are listed for cleanup by hand.
    m_Loaded.assign(ids, ids + 2);
    // The distance follows the local ids, not their positions: (5 - 1) * 2 = 8, because instance
    // ids are even.
    EXPECT_EQ(ids[1] - ids[0], 8);
    manager.IntegrateAllThreadedObjects();

    StoredProbe* second = static_cast<StoredProbe*>(Object::IDToPointer(ids[1]));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsPersistent());
    // The stored { 0, 1 } resolves inside the reserved range, to this load's copy of local id 1.
    EXPECT_EQ(second->referenceID, ids[0]);
    // After the load the range ids belong to the scene, not to the file.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(ids[0], identifier));
    Object::DestroySingleObject(second);
    // With no file behind the id, a destroyed object cannot be read again by dereferencing it.
    EXPECT_EQ(Object::IDToPointer(ids[1]), nullptr);
    // A local id the file does not hold still gets an id, and it lies above the range, so the
    // range's numbers are not handed out twice.
    EXPECT_GT(IDOf(path, 7), ids[1]);
}

TEST_F(PersistentManagerTest, WritingAFileReplacesWhatWasOpenUnderItsPath)
{
    PersistentManager& manager = GetPersistentManager();
    const std::string path = WriteFile("rewritten.assets", { { 1, 10, { 0, 0 } } });
    ASSERT_NE(manager.GetSerializedFileByPath(path.c_str(), kPersistentLockNone), nullptr);
    // Marks local id 1 as forgotten in the file that is open now. If the mark outlived the
    // rewrite, the listing below would have one entry and the load would give null.
    manager.MakeObjectUnpersistent(IDOf(path, 1), 1);

    // The new contents count from the next demand on, and nothing of the old file is forgotten.
    WriteFile("rewritten.assets", { { 1, 11, { 0, 0 } }, { 2, 20, { 0, 0 } } });
    dynamic_array<int64_t> listed(kMemTempAlloc);
    manager.ListObjectsInFile(path.c_str(), listed);
    EXPECT_EQ(listed.size(), 2u);
    StoredProbe* probe = Load(path, 1);
    ASSERT_NE(probe, nullptr);
    // The new value 11 shows the data came from the rewritten file, not from the one opened
    // before, which stored 10.
    EXPECT_EQ(probe->value, 11);
}
