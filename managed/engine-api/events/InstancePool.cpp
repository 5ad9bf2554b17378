/*
 * Registers the object pool and list pool classes with the managed runtime, one ORVANE_CLASS block
 * for each closed type plus a generic definition for each of the two templates. The bodies live in
 * the header; the blocks here supply names, flags, fields and method pointers. A list pool over T
 * holds its lists in an InstancePool over List<T>*, so each closed ListPool below is paired with
 * an InstancePool of the matching list type. A new element type needs both registrations.
 */
#include "managed/engine-api/events/InstancePool.h"

#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/text/UIVertex.h"

namespace
{
using VorelEngine::Events::InstancePool;
using VorelEngine::Events::ListPool;
using VorelEngine::Events::PooledObjectKey;
using System::Collections::Generic::List;
using T0 = OrvaneGenericParameter<0>;
using VorelEngine::Color32;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::Vector4;

// Shared by the closed list pools only. Field types are taken with decltype, so they follow the
// header if a static's type changes.
template<class T>
void DescribeListPool(OrvaneClassBuilder& builder)
{
    using Self = ListPool<T>;
    ORVANE_INFLATED_FROM(ListPool<T0>, T);
    // Abstract together with sealed is how .NET metadata marks a static class: it can be neither
    // instantiated nor derived from.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    builder.StaticField("s_Pool", &Self::s_Pool, OrvaneTypeOf<decltype(Self::s_Pool)>(), kOrvaneFieldPrivate | kOrvaneFieldReadOnly | kOrvaneFieldStatic);
    builder.StaticField("s_ClearAction", &Self::s_ClearAction, OrvaneTypeOf<decltype(Self::s_ClearAction)>(), kOrvaneFieldPrivate | kOrvaneFieldStatic);
    // Get and Release ask for class initialization and then use s_Pool without a null check, so
    // they depend on this constructor having filled it.
    ORVANE_STATIC_CONSTRUCTOR(&Self::cctor);
    ORVANE_METHOD("Get", &Self::Get, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Release", &Self::Release, kOrvaneStatic, kOrvaneNotVirtual);
    // Besides being callable by name, this is the method cctor wraps as the pool's release action,
    // so a list is emptied before it is stored.
    ORVANE_METHOD("ClearList", &Self::ClearList, kOrvaneStatic, kOrvaneNotVirtual);
}
}

ORVANE_CLASS(PooledObjectKey, "VorelEngine.Events", "PooledObjectKey", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(reference, kOrvaneFieldPublic);
}

// The set behind m_IdleMembers. Its key compares by reference, so two different lists with equal
// contents count as two idle objects.
ORVANE_CLASS(System::Collections::Generic::HashSet<PooledObjectKey>, "System.Collections.Generic", "HashSet`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::HashSet<T0>, PooledObjectKey);
    System::Collections::Generic::DescribeHashSet<PooledObjectKey>(builder);
}

ORVANE_CLASS(InstancePool<T0>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object)
{
    builder.GenericDefinition();
    // The fields can be described for the open type because none of their types mentions T: the
    // stack and the set hold plain object references for every instance.
    VorelEngine::Events::DescribeInstancePoolFields<T0>(builder);
}
ORVANE_CLASS(InstancePool<OrvaneObject*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<OrvaneObject*>(builder); }
ORVANE_CLASS(InstancePool<List<OrvaneObject*>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeInstancePool<List<OrvaneObject*>*>(builder);
}
ORVANE_CLASS(InstancePool<List<int32_t>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<List<int32_t>*>(builder); }
// The vertex streams of UI meshes.
ORVANE_CLASS(InstancePool<List<Vector2>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<List<Vector2>*>(builder); }
ORVANE_CLASS(InstancePool<List<Vector3>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<List<Vector3>*>(builder); }
ORVANE_CLASS(InstancePool<List<Vector4>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<List<Vector4>*>(builder); }
ORVANE_CLASS(InstancePool<List<Color32>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object) { VorelEngine::Events::DescribeInstancePool<List<Color32>*>(builder); }
// The triangle lists of UI mesh effects.
ORVANE_CLASS(InstancePool<List<VorelEngine::UIVertex>*>, "VorelEngine.Events", "InstancePool`1", kCoreModule, System::Object)
{
    VorelEngine::Events::DescribeInstancePool<List<VorelEngine::UIVertex>*>(builder);
}

// The open type gets flags only; its statics, static constructor and methods are described by the
// closed instances.
ORVANE_CLASS(ListPool<T0>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
}
// Backed by the InstancePool over List<OrvaneObject*>*, not by the one over OrvaneObject* itself.
ORVANE_CLASS(ListPool<OrvaneObject*>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<OrvaneObject*>(builder); }
ORVANE_CLASS(ListPool<int32_t>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<int32_t>(builder); }
ORVANE_CLASS(ListPool<Vector2>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<Vector2>(builder); }
ORVANE_CLASS(ListPool<Vector3>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<Vector3>(builder); }
ORVANE_CLASS(ListPool<Vector4>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<Vector4>(builder); }
ORVANE_CLASS(ListPool<Color32>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object) { DescribeListPool<Color32>(builder); }
ORVANE_CLASS(ListPool<VorelEngine::UIVertex>, "VorelEngine.Events", "ListPool`1", kCoreModule, System::Object)
{
    DescribeListPool<VorelEngine::UIVertex>(builder);
}
