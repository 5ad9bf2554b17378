// The JSON utility's two operations on a managed object (20 scalar fields, 2 strings, a
// 1,000-int list and 10 nested objects) against RapidJSON used directly on an equal C++ struct:
// a writer straight into a string (writing limit 3x) and a document parse with member reads
// written by hand (reading limit 2.5x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace JsonBenchmark
{
constexpr int32_t kListLength = 1000;
constexpr int32_t kItemCount = 10;

// The managed counterpart of NativeItem. Its field names double as JSON keys: WriteNative and
// ReadNative spell out "id" and "weight" by hand, so renaming a field here means renaming the key
// there.
struct Item : OrvaneObject
{
    int32_t id;
    float weight;
};

// The 20 scalars are 10 ints, 6 floats, 2 bools and 2 doubles. The runs i0 to i9, f0 to f5 and n0
// to n9 must stay unbroken and in order, because MakePayload and ItemSlots walk them by index from
// the first field. A field put between i4 and i5 would be overwritten by the int loop.
struct Payload : OrvaneObject
{
    int32_t i0, i1, i2, i3, i4, i5, i6, i7, i8, i9;
    float f0, f1, f2, f3, f4, f5;
    bool b0, b1;
    double d0, d1;
    OrvaneString* name;
    OrvaneString* label;
    System::Collections::Generic::List<int32_t>* values;
    Item* n0;
    Item* n1;
    Item* n2;
    Item* n3;
    Item* n4;
    Item* n5;
    Item* n6;
    Item* n7;
    Item* n8;
    Item* n9;
};

struct NativeItem
{
    int32_t id = 0;
    float weight = 0.0f;
};

// Holds the same data as Payload, but with arrays in place of numbered fields, so the hand-written
// code can loop. The element at an index goes by the name at that index in the tables below.
struct NativePayload
{
    int32_t i[10] = {};
    float f[6] = {};
    bool b[2] = {};
    double d[2] = {};
    std::string name;
    std::string label;
    std::vector<int32_t> values;
    // Stored by value, so unlike the ten pointers of Payload an item can't be null and needs no
    // allocation of its own.
    NativeItem items[kItemCount];
};

// The writer and the reader both take their keys from these tables. Each table needs as many names
// as its loop has steps, and the names must equal the fields of Payload for the two sides to
// handle the same document.
const char* const kIntNames[] = { "i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9" };
const char* const kFloatNames[] = { "f0", "f1", "f2", "f3", "f4", "f5" };
const char* const kBoolNames[] = { "b0", "b1" };
const char* const kDoubleNames[] = { "d0", "d1" };
const char* const kItemNames[] = { "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9" };
}

using namespace JsonBenchmark;

ORVANE_CLASS(JsonBenchmark::Item, "JsonBenchmark", "Item", kTestScriptImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(id, kOrvaneFieldPublic);
    ORVANE_FIELD(weight, kOrvaneFieldPublic);
}
// Registers the fields in their declaration order, which is also the order in which WriteNative
// emits its keys. A field added to Payload needs an entry here and matching work on the native
// side, or the two sides no longer carry equal loads.
ORVANE_CLASS(JsonBenchmark::Payload, "JsonBenchmark", "Payload", kTestScriptImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(i0, kOrvaneFieldPublic); ORVANE_FIELD(i1, kOrvaneFieldPublic); ORVANE_FIELD(i2, kOrvaneFieldPublic); ORVANE_FIELD(i3, kOrvaneFieldPublic);
    ORVANE_FIELD(i4, kOrvaneFieldPublic); ORVANE_FIELD(i5, kOrvaneFieldPublic); ORVANE_FIELD(i6, kOrvaneFieldPublic); ORVANE_FIELD(i7, kOrvaneFieldPublic);
    ORVANE_FIELD(i8, kOrvaneFieldPublic); ORVANE_FIELD(i9, kOrvaneFieldPublic);
    ORVANE_FIELD(f0, kOrvaneFieldPublic); ORVANE_FIELD(f1, kOrvaneFieldPublic); ORVANE_FIELD(f2, kOrvaneFieldPublic); ORVANE_FIELD(f3, kOrvaneFieldPublic);
    ORVANE_FIELD(f4, kOrvaneFieldPublic); ORVANE_FIELD(f5, kOrvaneFieldPublic);
    ORVANE_FIELD(b0, kOrvaneFieldPublic); ORVANE_FIELD(b1, kOrvaneFieldPublic);
    ORVANE_FIELD(d0, kOrvaneFieldPublic); ORVANE_FIELD(d1, kOrvaneFieldPublic);
    ORVANE_FIELD(name, kOrvaneFieldPublic); ORVANE_FIELD(label, kOrvaneFieldPublic);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    ORVANE_FIELD(n0, kOrvaneFieldPublic); ORVANE_FIELD(n1, kOrvaneFieldPublic); ORVANE_FIELD(n2, kOrvaneFieldPublic); ORVANE_FIELD(n3, kOrvaneFieldPublic);
    ORVANE_FIELD(n4, kOrvaneFieldPublic); ORVANE_FIELD(n5, kOrvaneFieldPublic); ORVANE_FIELD(n6, kOrvaneFieldPublic); ORVANE_FIELD(n7, kOrvaneFieldPublic);
    ORVANE_FIELD(n8, kOrvaneFieldPublic); ORVANE_FIELD(n9, kOrvaneFieldPublic);
}

namespace
{
// Limits on managed time divided by native time: if the direct writer takes 10 microseconds,
// ToJsonInternal may take 30.
constexpr double kWriteLimit = 3.0;
constexpr double kReadLimit = 2.5;

ScriptingClassPtr PayloadClass() { return reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<Payload>()); }

// Treats the ten item pointers as one array starting at n0, so slot 3 is n3. Valid indexes are 0
// to kItemCount - 1.
Item** ItemSlots(Payload* payload)
{
    return &payload->n0;
}

// Builds one fully populated managed object. The numbers and strings must stay the same as in
// MakeNativePayload, since a longer string or a wider number on one side would give that side more
// text to write and parse.
Payload* MakePayload()
{
    Payload* payload = OrvaneNew<Payload>();
    // Writes i0 to i9 through a pointer to the first one, giving 7, 1007, 2007 and so on up to
    // 9007.
    int32_t* ints = &payload->i0;
    for (int32_t index = 0; index < 10; ++index)
        ints[index] = index * 1000 + 7;
    // Gives f0 to f5 the values 0.5 to 5.5. These are exact in binary, so widening them to double
    // for the writer adds no trailing digits to the text.
    float* floats = &payload->f0;
    for (int32_t index = 0; index < 6; ++index)
        floats[index] = 0.5f + static_cast<float>(index);
    payload->b1 = true;
    payload->d0 = 12.34;
    payload->d1 = -0.25;
    payload->name = OrvaneNewString("benchmark payload");
    payload->label = OrvaneNewString("label");
    payload->values = System::Collections::Generic::List<int32_t>::New(kListLength);
    for (int32_t index = 0; index < kListLength; ++index)
        payload->values->Add(index);
    for (int32_t index = 0; index < kItemCount; ++index)
    {
        // Each slot gets an object of its own, so the utility has ten separate nested objects to
        // visit. Item 9 has id 9 and weight 13.5.
        Item* item = OrvaneNew<Item>();
        item->id = index;
        item->weight = 1.5f * static_cast<float>(index);
        ItemSlots(payload)[index] = item;
    }
    return payload;
}

// The native twin of MakePayload, value for value. b[0] isn't assigned and stays false from its
// member initializer.
NativePayload MakeNativePayload()
{
    NativePayload payload;
    for (int32_t index = 0; index < 10; ++index)
        payload.i[index] = index * 1000 + 7;
    for (int32_t index = 0; index < 6; ++index)
        payload.f[index] = 0.5f + static_cast<float>(index);
    payload.b[1] = true;
    payload.d[0] = 12.34;
    payload.d[1] = -0.25;
    payload.name = "benchmark payload";
    payload.label = "label";
    for (int32_t index = 0; index < kListLength; ++index)
        payload.values.push_back(index);
    for (int32_t index = 0; index < kItemCount; ++index)
        payload.items[index] = { index, 1.5f * static_cast<float>(index) };
    return payload;
}

// Starts with an empty buffer on each call, so the timing includes the buffer's growth and the
// final copy into a string. That matches the managed side, which also hands back a new string per
// call.
std::string WriteNative(const NativePayload& payload)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (int32_t index = 0; index < 10; ++index)
    {
        writer.Key(kIntNames[index]);
        writer.Int(payload.i[index]);
    }
    for (int32_t index = 0; index < 6; ++index)
    {
        writer.Key(kFloatNames[index]);
        writer.Double(payload.f[index]);
    }
    for (int32_t index = 0; index < 2; ++index)
    {
        writer.Key(kBoolNames[index]);
        writer.Bool(payload.b[index]);
    }
    for (int32_t index = 0; index < 2; ++index)
    {
        writer.Key(kDoubleNames[index]);
        writer.Double(payload.d[index]);
    }
    writer.Key("name");
    // Passing the length spares the writer a search for the terminator and would keep an embedded
    // zero character.
    writer.String(payload.name.c_str(), static_cast<rapidjson::SizeType>(payload.name.size()));
    writer.Key("label");
    writer.String(payload.label.c_str(), static_cast<rapidjson::SizeType>(payload.label.size()));
    writer.Key("values");
    writer.StartArray();
    for (int32_t value : payload.values)
        writer.Int(value);
    writer.EndArray();
    for (int32_t index = 0; index < kItemCount; ++index)
    {
        writer.Key(kItemNames[index]);
        writer.StartObject();
        writer.Key("id");
        writer.Int(payload.items[index].id);
        writer.Key("weight");
        writer.Double(payload.items[index].weight);
        writer.EndObject();
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Looks a key up by comparing it with the object's members in turn, so later members cost more to
// find. The caller must have checked that the value is an object. The result is null for a missing
// key, and otherwise points into the document and lives no longer than it does.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    rapidjson::Value::ConstMemberIterator member = object.FindMember(name);
    return member != object.MemberEnd() ? &member->value : nullptr;
}

// Parses the whole text into a document first, then copies members out by name. A member that is
// missing or has the wrong type leaves the old value in the payload, so a partial document updates
// only what it holds.
void ReadNative(const std::string& text, NativePayload& payload)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // A failed parse leaves the new document null, so this test covers malformed text as well as a
    // root of another kind. The payload is then unchanged.
    if (!document.IsObject())
        return;
    // IsInt accepts only whole numbers that fit 32 bits: 1007 is taken, while 1007.0 parses as a
    // double and is skipped.
    for (int32_t index = 0; index < 10; ++index)
        if (const rapidjson::Value* value = Member(document, kIntNames[index]); value != nullptr && value->IsInt())
            payload.i[index] = value->GetInt();
    // IsNumber also accepts integers, so both 2 and 2.0 can fill a float.
    for (int32_t index = 0; index < 6; ++index)
        if (const rapidjson::Value* value = Member(document, kFloatNames[index]); value != nullptr && value->IsNumber())
            payload.f[index] = static_cast<float>(value->GetDouble());
    for (int32_t index = 0; index < 2; ++index)
        if (const rapidjson::Value* value = Member(document, kBoolNames[index]); value != nullptr && value->IsBool())
            payload.b[index] = value->GetBool();
    for (int32_t index = 0; index < 2; ++index)
        if (const rapidjson::Value* value = Member(document, kDoubleNames[index]); value != nullptr && value->IsNumber())
            payload.d[index] = value->GetDouble();
    if (const rapidjson::Value* value = Member(document, "name"); value != nullptr && value->IsString())
        payload.name.assign(value->GetString(), value->GetStringLength());
    if (const rapidjson::Value* value = Member(document, "label"); value != nullptr && value->IsString())
        payload.label.assign(value->GetString(), value->GetStringLength());
    if (const rapidjson::Value* values = Member(document, "values"); values != nullptr && values->IsArray())
    {
        // The vector takes the length of the array in the text, and an element that isn't an int
        // becomes 0 instead of keeping its old value. When the target already holds 1,000 values,
        // the resize allocates no memory.
        payload.values.resize(values->Size());
        for (rapidjson::SizeType index = 0; index < values->Size(); ++index)
            payload.values[index] = (*values)[index].IsInt() ? (*values)[index].GetInt() : 0;
    }
    for (int32_t index = 0; index < kItemCount; ++index)
    {
        const rapidjson::Value* item = Member(document, kItemNames[index]);
        // A bad item is passed over by itself, and the items after it are still read.
        if (item == nullptr || !item->IsObject())
            continue;
        if (const rapidjson::Value* value = Member(*item, "id"); value != nullptr && value->IsInt())
            payload.items[index].id = value->GetInt();
        if (const rapidjson::Value* value = Member(*item, "weight"); value != nullptr && value->IsNumber())
            payload.items[index].weight = static_cast<float>(value->GetDouble());
    }
}

// The object is built before the loop, so only serialization is timed. The text is created and
// destroyed inside the loop, which puts its allocation into the measurement, as in
// RapidJsonWriteStruct.
void ToJsonInternal(benchmark::State& state)
{
    ScriptingObjectPtr payload = reinterpret_cast<ScriptingObjectPtr>(MakePayload());
    for (auto _ : state)
    {
        core::string text = JsonUtility::ToJsonInternal(payload, false);
        benchmark::DoNotOptimize(text.c_str());
    }
}

void RapidJsonWriteStruct(benchmark::State& state)
{
    const NativePayload payload = MakeNativePayload();
    for (auto _ : state)
    {
        std::string text = WriteNative(payload);
        benchmark::DoNotOptimize(text.data());
    }
}

// The text comes from the utility's own writer, so the reader gets the form that its counterpart
// produces. One target is overwritten on each pass, and creating it isn't part of the time.
void FromJsonInternal(benchmark::State& state)
{
    ScriptingObjectPtr source = reinterpret_cast<ScriptingObjectPtr>(MakePayload());
    const core::string text = JsonUtility::ToJsonInternal(source, false);
    ScriptingObjectPtr target = reinterpret_cast<ScriptingObjectPtr>(MakePayload());
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(JsonUtility::FromJsonInternal(text, target, PayloadClass(), &exception));
    }
}

// Reuses one target just as FromJsonInternal does, so its strings and vector keep their storage
// from pass to pass. The document inside ReadNative is still built anew each time.
void RapidJsonReadStruct(benchmark::State& state)
{
    const std::string text = WriteNative(MakeNativePayload());
    NativePayload target = MakeNativePayload();
    for (auto _ : state)
    {
        ReadNative(text, target);
        benchmark::DoNotOptimize(target.values.data());
    }
}

// The macro registers each function under its own name, and PrintLimits finds the times by those
// names as strings. Renaming a function means changing its string there too.
BENCHMARK(ToJsonInternal);
BENCHMARK(RapidJsonWriteStruct);
BENCHMARK(FromJsonInternal);
BENCHMARK(RapidJsonReadStruct);

// The baseline's name comes before the measured one, so each ratio reads as managed over native.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("ToJsonInternal / writer to string", "RapidJsonWriteStruct", "ToJsonInternal", kWriteLimit);
    times.PrintRatioWithinLimit("FromJsonInternal / parse + reads", "RapidJsonReadStruct", "FromJsonInternal", kReadLimit);
}
}

// No start hook is needed, because each benchmark builds its own payload.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
