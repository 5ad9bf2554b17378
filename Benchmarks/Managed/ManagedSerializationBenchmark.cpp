// Serialized fields of a managed script object through the binary stream, against the same data
// in a native struct with a hand-written transfer through the same BinaryStreamWrite and
// BinaryStreamRead (limit 2.5x); the script's 1,024-float list alone against a plain memcpy of
// its 4 KB (limit 1.3x). A second read of unchanged data must create no managed array: the
// reads that replaced the list's item array are counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace SerializationBenchmark
{
// 1,024 floats of 4 bytes make the 4,096 bytes that the memcpy baseline copies.
constexpr int32_t kListLength = 1024;
// Has to match the number of r fields in Script, since MakeScript indexes their addresses up to
// this count.
constexpr int32_t kReferenceCount = 4;

// A value type, so Script holds its four floats inline and not through a reference.
struct Quad : System::ValueType { float a, b, c, d; };
// The managed type of the four references. It has no data of its own; Start connects one instance
// to each native object in s_Targets.
struct Target : VorelEngine::Object {};

// 24 scalars, 2 strings, a float list, a nested struct and 4 references.
struct Script : VorelEngine::MonoBehaviour
{
    int32_t i0, i1, i2, i3, i4, i5, i6, i7;
    float f0, f1, f2, f3, f4, f5, f6, f7;
    bool b0, b1, b2, b3;
    double d0, d1;
    int64_t l0, l1;
    OrvaneString* name;
    OrvaneString* label;
    System::Collections::Generic::List<float>* values;
    Quad quad;
    Target* r0;
    Target* r1;
    Target* r2;
    Target* r3;
};

// A script with nothing but the list, so that ReadFloatList does not also pay for the scalars,
// strings and references of Script.
struct ListOnly : VorelEngine::MonoBehaviour
{
    System::Collections::Generic::List<float>* values;
};

// The same data as a native struct with its transfer written out by hand.
struct NativeQuad
{
    float a, b, c, d;
};

// Holds like fields in arrays so that the transfer can loop over them. Sizes and order follow
// Script: 8 ints, 8 floats, 4 bools, 2 doubles and 2 longs, then the strings, list, nested struct
// and references.
struct NativeScript
{
    int32_t i[8] = {};
    float f[8] = {};
    bool b[4] = {};
    double d[2] = {};
    int64_t l[2] = {};
    core::string name;
    core::string label;
    dynamic_array<float> values { kMemDynamicArray };
    NativeQuad quad {};
    // These are filled from instance IDs, where the managed script holds pointers to wrappers.
    PPtr<Object> references[kReferenceCount];

    static const char* GetTypeString() { return "NativeScript"; }

    // One body serves both directions: the write stream takes values from the fields and the read
    // stream stores into them. Writing and reading therefore visit the fields in the same order,
    // which a binary stream depends on.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Subtracting the array's start from an element's address gives its index, so the third
        // float gets the name "2". Eight names cover the longest arrays; a longer one would read
        // past the end of this table.
        static const char* const kNames[] = { "0", "1", "2", "3", "4", "5", "6", "7" };
        for (int32_t& value : i)
            transfer.Transfer(value, kNames[&value - i]);
        for (float& value : f)
            transfer.Transfer(value, kNames[&value - f]);
        for (bool& value : b)
        {
            transfer.Transfer(value, kNames[&value - b]);
            // Aligns after each bool and not once after all four, so every bool is followed by its
            // own padding.
            transfer.Align();
        }
        for (double& value : d)
            transfer.Transfer(value, kNames[&value - d]);
        for (int64_t& value : l)
            transfer.Transfer(value, kNames[&value - l]);
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(values, "values");
        transfer.Align();
        // The nested struct is written field by field in place, without a Transfer of its own.
        transfer.Transfer(quad.a, "a");
        transfer.Transfer(quad.b, "b");
        transfer.Transfer(quad.c, "c");
        transfer.Transfer(quad.d, "d");
        for (PPtr<Object>& reference : references)
            transfer.Transfer(reference, kNames[&reference - references]);
    }
};
}

using namespace SerializationBenchmark;

ORVANE_CLASS(SerializationBenchmark::Quad, "SerializationBenchmark", "Quad", kTestScriptImage, System::ValueType)
{
    // Quad is the one class here with the serializable flag; it is nested data inside Script and
    // not an engine object that is referred to.
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(a, kOrvaneFieldPublic);
    ORVANE_FIELD(b, kOrvaneFieldPublic);
    ORVANE_FIELD(c, kOrvaneFieldPublic);
    ORVANE_FIELD(d, kOrvaneFieldPublic);
}
ORVANE_CLASS(SerializationBenchmark::Target, "SerializationBenchmark", "Target", kTestScriptImage, VorelEngine::Object) {}
// Fields are registered in the order in which NativeScript::Transfer visits their counterparts.
// Keep the two in step when a field is added, or the two benchmarks stop moving the same data.
ORVANE_CLASS(SerializationBenchmark::Script, "SerializationBenchmark", "Script", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(i0, kOrvaneFieldPublic); ORVANE_FIELD(i1, kOrvaneFieldPublic); ORVANE_FIELD(i2, kOrvaneFieldPublic); ORVANE_FIELD(i3, kOrvaneFieldPublic);
    ORVANE_FIELD(i4, kOrvaneFieldPublic); ORVANE_FIELD(i5, kOrvaneFieldPublic); ORVANE_FIELD(i6, kOrvaneFieldPublic); ORVANE_FIELD(i7, kOrvaneFieldPublic);
    ORVANE_FIELD(f0, kOrvaneFieldPublic); ORVANE_FIELD(f1, kOrvaneFieldPublic); ORVANE_FIELD(f2, kOrvaneFieldPublic); ORVANE_FIELD(f3, kOrvaneFieldPublic);
    ORVANE_FIELD(f4, kOrvaneFieldPublic); ORVANE_FIELD(f5, kOrvaneFieldPublic); ORVANE_FIELD(f6, kOrvaneFieldPublic); ORVANE_FIELD(f7, kOrvaneFieldPublic);
    ORVANE_FIELD(b0, kOrvaneFieldPublic); ORVANE_FIELD(b1, kOrvaneFieldPublic); ORVANE_FIELD(b2, kOrvaneFieldPublic); ORVANE_FIELD(b3, kOrvaneFieldPublic);
    ORVANE_FIELD(d0, kOrvaneFieldPublic); ORVANE_FIELD(d1, kOrvaneFieldPublic);
    ORVANE_FIELD(l0, kOrvaneFieldPublic); ORVANE_FIELD(l1, kOrvaneFieldPublic);
    ORVANE_FIELD(name, kOrvaneFieldPublic);
    ORVANE_FIELD(label, kOrvaneFieldPublic);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    ORVANE_FIELD(quad, kOrvaneFieldPublic);
    ORVANE_FIELD(r0, kOrvaneFieldPublic); ORVANE_FIELD(r1, kOrvaneFieldPublic); ORVANE_FIELD(r2, kOrvaneFieldPublic); ORVANE_FIELD(r3, kOrvaneFieldPublic);
}

ORVANE_CLASS(SerializationBenchmark::ListOnly, "SerializationBenchmark", "ListOnly", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(values, kOrvaneFieldPublic);
}

namespace
{
// Highest accepted ratio of the measured time to its baseline: at 2.5, a native round trip of 2
// microseconds allows the script object 5.
constexpr double kTransferLimit = 2.5;
constexpr double kListLimit = 1.3;

// Both caches are built once in Start, used by the loops and released in Stop, so building them is
// not part of a measured time.
MonoScriptCache* s_ScriptCache = nullptr;
MonoScriptCache* s_ListCache = nullptr;
// Native objects owned by this program: Start produces them, both Make functions refer to them and
// Stop destroys them.
Object* s_Targets[kReferenceCount] = {};
// A running total that is not reset, so it adds up over every run of RereadUnchangedData until
// PrintLimits prints it.
int64_t s_ArraysReplacedOnReread = 0;

ScriptingClassPtr ScriptClass() { return reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<Script>()); }

// Sets the same values as MakeNativeScript, and a change to one belongs in the other. Start must
// have run first, because the references come from s_Targets.
Script* MakeScript()
{
    Script* script = OrvaneNew<Script>();
    script->i3 = 3;
    script->f5 = 5.5f;
    script->b1 = true;
    script->d1 = 0.25;
    script->l0 = -9;
    script->name = OrvaneNewString("benchmark script");
    script->label = OrvaneNewString("label");
    // The length is passed as the capacity; the list still starts empty and the loop adds the
    // elements 0 to 1,023.
    script->values = System::Collections::Generic::List<float>::New(kListLength);
    for (int32_t index = 0; index < kListLength; ++index)
        script->values->Add(static_cast<float>(index));
    script->quad.a = 1.0f;
    script->quad.b = 2.0f;
    script->quad.c = 3.0f;
    script->quad.d = 4.0f;
    // The four references are separate fields, so their addresses are gathered here to let the
    // loop fill them by index.
    Target** references[] = { &script->r0, &script->r1, &script->r2, &script->r3 };
    // Start has already connected a Target to each native object, so the lookup finds that
    // wrapper. The cast relies on this, because it does not check the wrapper's class.
    for (int32_t index = 0; index < kReferenceCount; ++index)
        *references[index] = reinterpret_cast<Target*>(GetOrCreateScriptingWrapper(s_Targets[index]));
    return script;
}

NativeScript MakeNativeScript()
{
    NativeScript script;
    script.i[3] = 3;
    script.f[5] = 5.5f;
    script.b[1] = true;
    script.d[1] = 0.25;
    script.l[0] = -9;
    script.name = "benchmark script";
    script.label = "label";
    // The new elements hold no defined values until the loop below has written each of them.
    script.values.resize_uninitialized(kListLength);
    for (int32_t index = 0; index < kListLength; ++index)
        script.values[index] = static_cast<float>(index);
    script.quad = { 1.0f, 2.0f, 3.0f, 4.0f };
    for (int32_t index = 0; index < kReferenceCount; ++index)
        script.references[index] = PPtr<Object>(s_Targets[index]->GetInstanceID());
    return script;
}

// Wraps one write in a stream from start to finish, so that the benchmarks differ only in the
// transfer they pass in.
template<class Write>
void WriteTo(BlockMemoryCacheWriter& writer, Write write)
{
    BinaryStreamWrite stream(writer, 0, -2);
    write(stream);
    // Completes the stream before the caller asks the writer for its length or its blocks.
    stream.Finish();
}

// Reads straight from the blocks that the writer holds, so the writer must stay alive for the
// whole call and its stream must already be finished.
template<class Read>
void ReadFrom(BlockMemoryCacheWriter& writer, Read read)
{
    MemoryCacherReadBlocks source(writer.GetCacheBlocks(), static_cast<int64_t>(writer.GetLength()), BlockMemoryCacheWriter::kBlockSize);
    BinaryStreamRead stream(source, 0, writer.GetLength(), 0, kMemTempAlloc);
    read(stream);
    stream.End();
}

// Times a full round trip. One target is reused for all iterations, so only the first read meets
// an object without a list; later reads go into one that is already filled.
void WriteReadScriptObject(benchmark::State& state)
{
    Script* source = MakeScript();
    Script* target = OrvaneNew<Script>();
    ScriptingObjectPtr sourceObject = reinterpret_cast<ScriptingObjectPtr>(source);
    ScriptingObjectPtr targetObject = reinterpret_cast<ScriptingObjectPtr>(target);
    for (auto _ : state)
    {
        // A fresh writer for each iteration, so its memory is part of the time.
        // WriteReadNativeStruct does the same, which keeps the comparison to the transfer alone.
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        WriteTo(writer, [&](BinaryStreamWrite& stream) { TransferScriptingObject(stream, sourceObject, ScriptClass(), s_ScriptCache); });
        ReadFrom(writer, [&](BinaryStreamRead& stream) { TransferScriptingObject(stream, targetObject, ScriptClass(), s_ScriptCache); });
    }
    benchmark::DoNotOptimize(target->values);
}

// Same round trip as the script object, through the same two helpers, with the target struct
// likewise kept between iterations.
void WriteReadNativeStruct(benchmark::State& state)
{
    NativeScript source = MakeNativeScript();
    NativeScript target;
    for (auto _ : state)
    {
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        WriteTo(writer, [&](BinaryStreamWrite& stream) { source.Transfer(stream); });
        ReadFrom(writer, [&](BinaryStreamRead& stream) { target.Transfer(stream); });
    }
    benchmark::DoNotOptimize(target.values.data());
}

// The float list alone, read through its script class's list from data written once and held
// in one block, as a file's read cache holds it.
void ReadFloatList(benchmark::State& state)
{
    ListOnly* source = OrvaneNew<ListOnly>();
    // Borrows the list of a full script, so both list tests hold the values 0 to 1,023. The rest
    // of that script is not used.
    source->values = MakeScript()->values;
    ListOnly* target = OrvaneNew<ListOnly>();
    ScriptingClassPtr klass = reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<ListOnly>());
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    WriteTo(writer, [&](BinaryStreamWrite& stream) { TransferScriptingObject(stream, reinterpret_cast<ScriptingObjectPtr>(source), klass, s_ListCache); });
    const uint64_t length = writer.GetLength();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(static_cast<size_t>(length));
    // Joins the writer's blocks into one buffer. The last copy is cut to what remains: a length of
    // one and a half blocks copies a whole block and then half of one.
    for (uint64_t offset = 0; offset < length; offset += BlockMemoryCacheWriter::kBlockSize)
        memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], std::min<uint64_t>(BlockMemoryCacheWriter::kBlockSize, length - offset));
    uint8_t* blocks[] = { bytes.data() };
    // The block size given is the whole length, so the single entry in blocks covers all the data
    // and the read never crosses from one block to another.
    MemoryCacherReadBlocks cache(blocks, static_cast<int64_t>(length), length);
    for (auto _ : state)
    {
        // A new stream on each pass starts again at offset 0 of the same cache, so nothing is
        // written or copied between passes.
        BinaryStreamRead stream(cache, 0, length, 0, kMemTempAlloc);
        TransferScriptingObject(stream, reinterpret_cast<ScriptingObjectPtr>(target), klass, s_ListCache);
        stream.End();
    }
    benchmark::DoNotOptimize(target->values);
}

void MemcpyFloatList(benchmark::State& state)
{
    dynamic_array<float> from(kMemTempAlloc);
    dynamic_array<float> to(kMemTempAlloc);
    from.resize_initialized(kListLength, 1.0f);
    to.resize_initialized(kListLength, 0.0f);
    for (auto _ : state)
    {
        memcpy(to.data(), from.data(), kListLength * sizeof(float));
        // Makes the compiler treat the copied bytes as used; otherwise it could drop copies that
        // repeat the same result.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
}

// Unchanged data read again: no new item array for the list, counted over every repetition.
void RereadUnchangedData(benchmark::State& state)
{
    Script* source = MakeScript();
    Script* target = OrvaneNew<Script>();
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    WriteTo(writer, [&](BinaryStreamWrite& stream) { TransferScriptingObject(stream, reinterpret_cast<ScriptingObjectPtr>(source), ScriptClass(), s_ScriptCache); });
    auto read = [&](BinaryStreamRead& stream) { TransferScriptingObject(stream, reinterpret_cast<ScriptingObjectPtr>(target), ScriptClass(), s_ScriptCache); };
    // This read, outside the count, gives target its list and item array. The loop follows
    // target->values directly and must count replacements only, not the first creation.
    ReadFrom(writer, read);
    for (auto _ : state)
    {
        // Compares the array's address before and after the read: the same address means the read
        // filled the array that was there.
        auto* before = target->values->_items;
        ReadFrom(writer, read);
        if (target->values->_items != before)
            ++s_ArraysReplacedOnReread;
    }
    state.counters["arrays_created"] = static_cast<double>(s_ArraysReplacedOnReread);
}

BENCHMARK(WriteReadScriptObject);
BENCHMARK(WriteReadNativeStruct);
BENCHMARK(ReadFloatList);
BENCHMARK(MemcpyFloatList);
BENCHMARK(RereadUnchangedData);

// Runs before the benchmarks. Each native object gets its wrapper here, ahead of any MakeScript
// call that looks the wrapper up.
void Start()
{
    for (Object*& target : s_Targets)
    {
        target = Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        ConnectScriptingWrapperToObject(reinterpret_cast<ScriptingObjectPtr>(OrvaneNew<Target>()), target);
    }
    s_ScriptCache = MonoScriptCache::Build(ScriptClass(), nullptr, 0);
    s_ListCache = MonoScriptCache::Build(reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<ListOnly>()), nullptr, 0);
}

void Stop()
{
    for (MonoScriptCache* cache : { s_ScriptCache, s_ListCache })
    {
        // Null when a cache was never built, in which case there is nothing to release.
        if (cache != nullptr)
            cache->Release();
    }
    for (Object* target : s_Targets)
        Object::DestroySingleObject(target);
}

// The first name is the baseline and the second is divided by it; both must match the names of the
// benchmark functions. The reread count is printed as a plain number with no verdict, and the
// expected value is 0.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("script object write+read / native struct", "WriteReadNativeStruct", "WriteReadScriptObject", kTransferLimit);
    times.PrintRatioWithinLimit("1,024-float list read / memcpy 4 KB", "MemcpyFloatList", "ReadFloatList", kListLimit);
    std::printf("  managed arrays created by re-reads of unchanged data: %lld\n", static_cast<long long>(s_ArraysReplacedOnReread));
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // The hooks depend on this order: the loops use the objects and caches that Start makes, and
    // Stop may free them only when the loops are done.
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
