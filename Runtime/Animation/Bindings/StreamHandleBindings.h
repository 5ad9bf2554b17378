#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/TransformHierarchy.h"

class AnimationClip;
class Object;
class Transform;
struct EvaluationContext;

// A value that animation jobs read or write through a stream handle: a transform channel or a
// generic property, resolved to an index into the animator's bound values.
struct StreamBindingEntry
{
    GenericBinding binding;      // a Transform binding's attribute is its channel: 1 position, 2 rotation, 3 scale, 4 Euler
    core::string path;           // the transform path text, for the binding clip and messages
    core::string property;       // the attribute name text
    int32_t boundType = 0;       // generic bindings: the bound type they read as
    int32_t valueIndex = -1;     // -1 while unresolved
    int32_t skeletonNode = -1;   // transform bindings: the avatar node, -1 while unresolved
};

// A transform that jobs reach directly.
struct SceneTransformEntry
{
    Transform* transform = nullptr;   // null once destroyed
    TransformAccess access;
};

// A property of a live object that jobs read and write through a cached value.
struct ScenePropertyEntry
{
    GenericBinding binding;
    BoundValue bound;
    Transform* targetTransform = nullptr;   // where the binding resolves; null once destroyed
    float cachedValue = 0.0f;               // read before the evaluation; jobs read and overwrite it
    bool pending = false;                   // the cached value waits to be written back
};

// One animator's stream and scene handles. It makes sure every property a stream handle names has
// a value slot in the animator's bindings (through a hidden clip whose curves only claim slots),
// resolves the stream handles after every rebinding, and reads and writes the scene handles
// around each evaluation. Main thread only.
class StreamHandleBindings
{
public:
    StreamHandleBindings() = default;
    ~StreamHandleBindings();
    StreamHandleBindings(const StreamHandleBindings&) = delete;
    StreamHandleBindings& operator=(const StreamHandleBindings&) = delete;

    void Init();
    // Destroys the binding clip and drops the scene handles with their destroy listeners.
    void Teardown();

    // Adding handles. A stream entry marks the binding clip for refilling.
    void AddStreamEntry(const GenericBinding& binding, const core::string& path, const core::string& property, int32_t boundType);
    void AddSceneTransform(Transform& transform);
    void AddSceneProperty(const GenericBinding& binding, Transform& targetTransform);

    // The clip whose curves claim a value slot for every stream entry, refilled when marked;
    // null without stream entries. The animator binds its curves with the others.
    AnimationClip* GetBindingClip();
    // After every rebinding, once the context is filled.
    void ResolveStreamHandles(const EvaluationContext& context);
    // The three per-frame steps below are inline for an animator without scene handles (most).
    // Each frame before the animator's jobs: the bound properties into the cached values.
    void ReadSceneProperties()
    {
        if (!m_SceneProperties.empty())
            ReadScenePropertyValues();
    }
    // Before the first output of an evaluation step is evaluated.
    void RefreshSceneTransforms()
    {
        if (!m_SceneTransforms.empty())
            RefreshSceneTransformAccesses();
    }
    // After the evaluation: the pending cached values, then the scene transforms' hierarchies queued.
    void WriteSceneHandles()
    {
        if (!m_SceneProperties.empty() || !m_SceneTransforms.empty())
            WriteSceneHandleValues();
    }

    const dynamic_array<StreamBindingEntry>& GetStreamEntries() const { return m_StreamEntries; }
    dynamic_array<SceneTransformEntry>& GetSceneTransforms() { return m_SceneTransforms; }
    dynamic_array<ScenePropertyEntry>& GetSceneProperties() { return m_SceneProperties; }

private:
    void ReadScenePropertyValues();
    void RefreshSceneTransformAccesses();
    void WriteSceneHandleValues();
    void ResolveStreamEntry(StreamBindingEntry& entry, const EvaluationContext& context);
    void RefreshSceneHandles();
    void RebuildBindingClip();
    void FillBindingClip();
    void RemoveHandleListeners();
    static void OnBoundObjectDestroyed(void* userData, Object* object, int32_t kind);
    static void OnSceneTransformDestroyed(void* userData, Object* object, int32_t kind);

    dynamic_array<StreamBindingEntry> m_StreamEntries { kMemAnimation };
    dynamic_array<SceneTransformEntry> m_SceneTransforms { kMemAnimation };
    dynamic_array<ScenePropertyEntry> m_SceneProperties { kMemAnimation };
    AnimationClip* m_BindingClip = nullptr;
    bool m_ClipDirty = false;
};
