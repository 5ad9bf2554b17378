#pragma once
// Managed classes the runtime's tests share, in the image "ManagedRuntimeTests.dll".
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

constexpr const char* kTestImage = "ManagedRuntimeTests.dll";

namespace VorelEngine
{
struct Object : OrvaneObject
{
    void* m_CachedPtr;
};
struct Component : Object {};
struct Behaviour : Component {};
struct MonoBehaviour : Behaviour {};
struct SerializeField : System::Attribute {};

struct Vector3
{
    float x;
    float y;
    float z;
};
}

namespace Game
{
enum class Mode : int64_t
{
    Idle,
    Busy,
};

struct Foo : VorelEngine::MonoBehaviour
{
    struct Settings
    {
        int32_t level;
        OrvaneString* label;
    };

    int32_t health;
    OrvaneString* secret;
    static int32_t s_Count;
    float speed;
    OrvaneArrayOf<float>* weights;
    System::Collections::Generic::List<int32_t>* scores;
    Mode mode;
    Settings settings;
};

// A virtual method overridden once, and an interface implemented by the override's class.
struct Shape : OrvaneObject
{
    enum : int32_t { kSlotArea = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    float size;

    float Area() { return OrvaneCallVirtual<float>(this, kSlotArea); }
};

struct Square : Shape {};

struct ISized : OrvaneObject
{
    enum : int32_t { kSlotGetSize };

    float get_Size() { return OrvaneCallInterface<float>(this, OrvaneClassOf<ISized>(), kSlotGetSize); }
};

// Records its finalization: the id lands in a set, with the finalizing thread.
struct Tracked : OrvaneObject
{
    int32_t id;

    static Tracked* New(int32_t id);
    static bool WasFinalized(int32_t id);
    static std::thread::id LastFinalizerThread();
    static OrvaneObject* s_Held;
};

// Its own finalizer throws; the base one must still run.
struct ThrowingTracked : Tracked {};

// A static constructor that runs slowly, and one that throws.
struct Config : OrvaneObject
{
    static std::atomic<int32_t> s_Runs;
    static int32_t s_Value;
    static int32_t GetValue();
};

struct Broken : OrvaneObject
{
    static int32_t GetValue();
};

// int Invoke(int value)
struct IntFunction : System::MulticastDelegate
{
    int32_t Invoke(int32_t value);
};

struct Calculator : OrvaneObject
{
    int32_t bias;

    static int32_t Sum(int32_t value, VorelEngine::Vector3* offset);
    static void Fail(OrvaneString* message);
    static double Scale(double value, int32_t factor);
    static int32_t ThrowsNative(int32_t value);
    static void* Advance(void* address, int32_t bytes);
    int32_t AddBias(int32_t value);
};
}

// Starts the runtime once for the whole test binary.
OrvaneDomain* StartTestRuntime();

// The value of type T at a byte offset of an object, as native code reads a layout.
template<class T>
T ValueAt(const void* object, size_t offset)
{
    T value;
    __builtin_memcpy(&value, static_cast<const unsigned char*>(object) + offset, sizeof(T));
    return value;
}
