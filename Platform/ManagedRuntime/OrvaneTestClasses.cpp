/*
 * Defines the managed classes that the runtime's tests work on and registers them with the
 * runtime. The free functions at the top are method bodies, finalizers and static constructors;
 * the ORVANE_CLASS blocks at the bottom tie them, by name and slot, to the structs of the header.
 * Finalizers leave their traces in shared state behind one mutex, where tests look them up through
 * Tracked. The GetValue methods ask the runtime to initialize their class before they return
 * anything, which is what sets off the static constructors.
 */
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"

namespace
{
std::mutex s_FinalizedMutex;
// Nothing here clears the set, so an id stays recorded for the life of the process, and a test
// that reuses one would see the earlier finalization.
std::set<int32_t> s_Finalized;
// Until the first finalizer runs this is the default id, which matches no running thread.
std::thread::id s_LastFinalizerThread;

// Shares its slot with Square_Area, so a 0 from a Square with a nonzero size would mean the call
// reached the base method.
float Shape_Area(Game::Shape*) { return 0.0f; }
float Square_Area(Game::Square* self) { return self->size * self->size; }
float Square_get_Size(Game::Square* self) { return self->size; }

void Tracked_Finalize(Game::Tracked* self)
{
    // Finalizers may run on another thread than the test that asks. Only the id is stored, so the
    // record doesn't keep the object alive.
    std::lock_guard<std::mutex> lock(s_FinalizedMutex);
    s_Finalized.insert(self->id);
    s_LastFinalizerThread = std::this_thread::get_id();
}

// Records nothing itself, so finding the object's id in the set proves that the base finalizer ran
// as well.
void ThrowingTracked_Finalize(Game::ThrowingTracked*) { OrvaneRaiseArgument("finalizer failure"); }

void Config_cctor()
{
    // The run is counted before the pause and the value set after it. A thread that didn't wait
    // for initialization would likely read 0 instead of 42, and a repeated run would leave the
    // count at 2.
    ++Game::Config::s_Runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Game::Config::s_Value = 42;
}

void Broken_cctor() { OrvaneRaiseArgument("broken static constructor"); }
}

namespace Game
{
int32_t Foo::s_Count = 0;
OrvaneObject* Tracked::s_Held = nullptr;
std::atomic<int32_t> Config::s_Runs { 0 };
int32_t Config::s_Value = 0;

Tracked* Tracked::New(int32_t id)
{
    Tracked* tracked = OrvaneNew<Tracked>();
    tracked->id = id;
    return tracked;
}

bool Tracked::WasFinalized(int32_t id)
{
    std::lock_guard<std::mutex> lock(s_FinalizedMutex);
    return s_Finalized.count(id) != 0;
}

std::thread::id Tracked::LastFinalizerThread()
{
    std::lock_guard<std::mutex> lock(s_FinalizedMutex);
    return s_LastFinalizerThread;
}

int32_t Config::GetValue()
{
    // Must come before the read: without it the first caller would get the initial 0.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Config>());
    return s_Value;
}

int32_t Broken::GetValue()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<Broken>());
    // The static constructor raises, so a test that receives 1 knows its failure was lost.
    return 1;
}

int32_t IntFunction::Invoke(int32_t value) { return OrvaneDelegateInvoke<int32_t>(this, value); }

// The three floats are added first and the sum truncated once: offset 1.5, 1.5, 1 adds 4, where
// truncating each would add 3.
int32_t Calculator::Sum(int32_t value, VorelEngine::Vector3* offset) { return value + static_cast<int32_t>(offset->x + offset->y + offset->z); }
// A null message gives an empty text, since the conversion returns an empty string for null. The
// temporary std::string lives until the whole expression ends, so the pointer stays valid while
// the exception is created.
void Calculator::Fail(OrvaneString* message) { OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::ArgumentException>(), OrvaneStringToUTF8(message).c_str())); }
double Calculator::Scale(double value, int32_t factor) { return value * factor; }
// Throws a plain C++ exception instead of a managed one, so callers meet a failure that the
// runtime didn't raise.
int32_t Calculator::ThrowsNative(int32_t) { throw std::runtime_error("native failure"); }
int32_t Calculator::AddBias(int32_t value) { return value + bias; }
void* Calculator::Advance(void* address, int32_t bytes) { return static_cast<char*>(address) + bytes; }
}

OrvaneDomain* StartTestRuntime()
{
    // The static is initialized by the first call only, even with several threads calling, and
    // later calls return the same domain.
    static OrvaneDomain* domain = orvane_init("ORVANE Root Domain");
    return domain;
}

ORVANE_CLASS(VorelEngine::Object, "VorelEngine", "Object", kTestImage, System::Object)
{
    ORVANE_FIELD(m_CachedPtr, kOrvaneFieldPrivate);
}
ORVANE_CLASS(VorelEngine::Component, "VorelEngine", "Component", kTestImage, VorelEngine::Object) {}
ORVANE_CLASS(VorelEngine::Behaviour, "VorelEngine", "Behaviour", kTestImage, VorelEngine::Component) {}
ORVANE_CLASS(VorelEngine::MonoBehaviour, "VorelEngine", "MonoBehaviour", kTestImage, VorelEngine::Behaviour) {}
ORVANE_CLASS(VorelEngine::SerializeField, "VorelEngine", "SerializeField", kTestImage, System::Attribute) {}

ORVANE_CLASS(VorelEngine::Vector3, "VorelEngine", "Vector3", kTestImage, System::ValueType)
{
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
    ORVANE_FIELD(z, kOrvaneFieldPublic);
}

ORVANE_CLASS(Game::Mode, "Game", "Mode", kTestImage, System::Enum) {}

ORVANE_CLASS(Game::Foo, "Game", "Foo", kTestImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(health, kOrvaneFieldPublic);
    ORVANE_FIELD(secret, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(secret, VorelEngine::SerializeField);
    ORVANE_STATIC_FIELD(s_Count, kOrvaneFieldPublic);
    // Read-only is a flag in the managed metadata; the C++ member stays writable.
    ORVANE_FIELD(speed, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_FIELD(weights, kOrvaneFieldPublic);
    ORVANE_FIELD(scores, kOrvaneFieldPublic);
    ORVANE_FIELD(mode, kOrvaneFieldPublic);
    ORVANE_FIELD(settings, kOrvaneFieldPublic);
}

// The namespace is left empty because the type is placed by its enclosing class, named below.
ORVANE_CLASS(Game::Foo::Settings, "", "Settings", kTestImage, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_NESTED_IN(Game::Foo);
    ORVANE_FIELD(level, kOrvaneFieldPublic);
    ORVANE_FIELD(label, kOrvaneFieldPublic);
}

ORVANE_CLASS(Game::Shape, "Game", "Shape", kTestImage, System::Object)
{
    // The abstract mark makes orvane_object_new return null for this class, although Area has a
    // body.
    builder.Abstract();
    ORVANE_FIELD(size, kOrvaneFieldPublic);
    ORVANE_METHOD("Area", &Shape_Area, kOrvaneInstance, Game::Shape::kSlotArea);
}

ORVANE_CLASS(Game::ISized, "Game", "ISized", kTestImage, OrvaneNoBase)
{
    builder.Interface();
    // Registers a signature without a body. The slot number counts within the interface, from 0,
    // apart from the slots of classes.
    ORVANE_ABSTRACT_METHOD("get_Size", float(), Game::ISized::kSlotGetSize);
}

ORVANE_CLASS(Game::Square, "Game", "Square", kTestImage, Game::Shape)
{
    ORVANE_INTERFACE(Game::ISized);
    // Reusing Shape's slot is what makes this an override; another slot would leave calls through
    // Shape on the base body.
    ORVANE_METHOD("Area", &Square_Area, kOrvaneInstance, Game::Shape::kSlotArea);
    // Has no virtual slot, so only the interface line and the matching name and signature connect
    // it to ISized.
    ORVANE_METHOD("get_Size", &Square_get_Size, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(Game::Tracked, "Game", "Tracked", kTestImage, System::Object)
{
    ORVANE_FIELD(id, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(s_Held, kOrvaneFieldPublic);
    ORVANE_METHOD("Finalize", &Tracked_Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}

ORVANE_CLASS(Game::ThrowingTracked, "Game", "ThrowingTracked", kTestImage, Game::Tracked)
{
    // Takes the same slot as Tracked's finalizer, so a virtual call finds this one first.
    ORVANE_METHOD("Finalize", &ThrowingTracked_Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}

ORVANE_CLASS(Game::Config, "Game", "Config", kTestImage, System::Object)
{
    ORVANE_STATIC_CONSTRUCTOR(&Config_cctor);
    ORVANE_METHOD("GetValue", &Game::Config::GetValue, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(Game::Broken, "Game", "Broken", kTestImage, System::Object)
{
    ORVANE_STATIC_CONSTRUCTOR(&Broken_cctor);
    ORVANE_METHOD("GetValue", &Game::Broken::GetValue, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(Game::IntFunction, "Game", "IntFunction", kTestImage, System::MulticastDelegate)
{
    ORVANE_METHOD("Invoke", &Game::IntFunction::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(Game::Calculator, "Game", "Calculator", kTestImage, System::Object)
{
    ORVANE_FIELD(bias, kOrvaneFieldPublic);
    ORVANE_METHOD("Sum", &Game::Calculator::Sum, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Fail", &Game::Calculator::Fail, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Scale", &Game::Calculator::Scale, kOrvaneStatic, kOrvaneNotVirtual);
    // Registered as an instance method because it reads bias from its object; the other methods
    // here take no object.
    ORVANE_METHOD("AddBias", &Game::Calculator::AddBias, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ThrowsNative", &Game::Calculator::ThrowsNative, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Advance", &Game::Calculator::Advance, kOrvaneStatic, kOrvaneNotVirtual);
}
