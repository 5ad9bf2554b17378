// Loading a whole serialized file of 10,000 small objects (about 64 bytes each, stored with type
// trees) through the persistent manager, reported per object, beside a plain read of the same
// file's bytes. Each load opens the file, reads, registers and awakes every object; between
// loads, with the clock stopped, the objects are destroyed and the file closed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
const int32_t kObjectCount = 10000;

// A small stored object: two numbers, a short label and a few items.
class SmallStoredObject : public Object
{
    DECLARE_OBJECT_CLASS(SmallStoredObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The item array needs its own memory label at construction; the other members start from
    // their defaults.
    explicit SmallStoredObject(MemLabelId label) : Object(label), m_Items(kMemSerialization) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<SmallStoredObject>(label, label); }

    int32_t m_Value = 0;
    float m_Scale = 1.0f;
    core::string m_Label;
    dynamic_array<int32_t> m_Items;
};

// Starts out empty and is handed to the registration as its storage, so it must not be used to
// produce objects before RegisterSmallStoredObject has run.
TypeRecord SmallStoredObject::s_TypeRecord {};

template<class TransferFunction>
void SmallStoredObject::Transfer(TransferFunction& transfer)
{
    // The base class comes first, then the fields. This order and these names describe the stored
    // data, so changing them changes the file that is written and read back.
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Items, "m_Items");
}

IMPLEMENT_OBJECT_SERIALIZE(SmallStoredObject)

struct PersistenceFixture
{
    std::string folder;
    std::string path;
    size_t fileSize = 0;
};

PersistenceFixture* s_Fixture = nullptr;

void RegisterSmallStoredObject()
{
    TypeRegistrationDesc desc {};
    desc.init.base = &Object::s_TypeRecord;
    desc.init.factory = SmallStoredObject::Create;
    desc.init.className = "SmallStoredObject";
    desc.init.classNamespace = "";
    desc.init.moduleName = "Core";
    desc.init.persistentTypeID = 990901;
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.storage = &SmallStoredObject::s_TypeRecord;
    RegisterType(desc);
    // Closes the registration, which has to happen before CreateFixture produces its first object.
    GetTypeRegistry()->FinishRegistration();
}

void CreateFixture()
{
    char pattern[] = "/tmp/vorel-persistence-bench-XXXXXX";
    // On failure s_Fixture stays null, which both benchmarks and DestroyFixture check for.
    if (mkdtemp(pattern) == nullptr)
        return;
    RegisterSmallStoredObject();
    s_Fixture = new PersistenceFixture;
    s_Fixture->folder = pattern;
    s_Fixture->path = s_Fixture->folder + "/objects.assets";

    SerializedFileWriter writer(true);
    std::vector<SmallStoredObject*> objects;
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        SmallStoredObject* object = static_cast<SmallStoredObject*>(Object::Produce(&SmallStoredObject::s_TypeRecord, &SmallStoredObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        object->m_Value = i;
        object->m_Scale = static_cast<float>(i) * 0.25f;
        // These 27 characters, the four 4-byte items and the two 4-byte numbers come to 51 bytes,
        // before lengths and padding.
        object->m_Label = "stored object label 0123456";
        for (int32_t item = 0; item < 4; ++item)
            object->m_Items.push_back(i + item);
        // File ids start at 1, so the object with value 0 gets id 1 and id 0 is not used.
        writer.AddObject(i + 1, *object);
        objects.push_back(object);
    }
    writer.WriteToFile(s_Fixture->path.c_str());
    // The source objects stay alive until the file is written, and go before any benchmark runs,
    // so that the objects found later are the loaded ones.
    for (SmallStoredObject* object : objects)
        Object::DestroySingleObject(object);

    FILE* file = fopen(s_Fixture->path.c_str(), "rb");
    if (file != nullptr)
    {
        fseek(file, 0, SEEK_END);
        // The position at the end of the file is its size. If the file cannot be opened, the size
        // stays 0.
        s_Fixture->fileSize = static_cast<size_t>(ftell(file));
        fclose(file);
    }
}

void DestroyFixture()
{
    if (s_Fixture == nullptr)
        return;
    remove(s_Fixture->path.c_str());
    rmdir(s_Fixture->folder.c_str());
    delete s_Fixture;
    s_Fixture = nullptr;
}

// Destroys the loaded objects and closes the file with its forgotten ids, so the next load
// starts from a closed file again.
void UnloadEverything()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // The ids are gathered before anything is destroyed, so the search does not run over a set
    // that is changing.
    Object::FindAllDerivedObjectIDs(&SmallStoredObject::s_TypeRecord, ids, false);
    // The lookup is told not to load, since an id whose object is gone could otherwise bring it
    // back from the file.
    for (InstanceID id : ids)
        Object::DestroySingleObject(Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad));
    GetPersistentManager().UnloadStream(s_Fixture->path.c_str(), true);
}

void PerObject(benchmark::State& state)
{
    // The invariant rate multiplies the count by the iterations and divides by the time, and
    // kInvert turns that into seconds per object: 10 iterations of 20 ms give 0.2 s / 100,000, or
    // 2 us.
    state.counters["per_object"] = benchmark::Counter(kObjectCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadFileCompletely(benchmark::State& state)
{
    if (s_Fixture == nullptr)
    {
        state.SkipWithError("no fixture");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        // Zero means success.
        if (manager.LoadFileCompletely(s_Fixture->path.c_str()) != 0)
            state.SkipWithError("the file did not load");
        // Unloading is needed before the next load but is not part of its cost, so the clock stops
        // around it.
        state.PauseTiming();
        UnloadEverything();
        state.ResumeTiming();
    }
    PerObject(state);
}

void BM_ReadFileBytes(benchmark::State& state)
{
    if (s_Fixture == nullptr)
    {
        state.SkipWithError("no fixture");
        return;
    }
    std::vector<uint8_t> bytes(s_Fixture->fileSize);
    for (auto _ : state)
    {
        int file = open(s_Fixture->path.c_str(), O_RDONLY);
        // One read must return the whole file; a short count is treated as a failure, like an
        // error.
        if (file < 0 || read(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("the file did not read");
        // After a failed open there is no descriptor to close.
        if (file >= 0)
            close(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    PerObject(state);
}

// UseRealTime measures wall time, which includes waiting for the disk, and adds "/real_time" to
// the benchmark's name. PrintSummary looks the medians up with that suffix.
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const MedianCollector& collector)
{
    // From nanoseconds per load to microseconds per object: 20,000,000 ns / 10,000 / 1,000 is 2
    // us.
    const double load = collector.Median("BM_LoadFileCompletely/real_time") / kObjectCount / 1000.0;
    const double read = collector.Median("BM_ReadFileBytes/real_time") / kObjectCount / 1000.0;
    // The limit of 2 us is only text here; nothing compares the result with it. The size falls
    // back to 0 when there is no fixture.
    printf("LoadFileCompletely: %.3f us per object (at most 2 us); plain read of the bytes: %.3f us per object (%zu bytes)\n",
        load, read, s_Fixture != nullptr ? s_Fixture->fileSize : 0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    // The type registration happens inside this hook, so it must run before the first load as well
    // as before the file is needed.
    program.afterStart = CreateFixture;
    program.beforeStop = DestroyFixture;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
