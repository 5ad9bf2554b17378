#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Object;
class PlayableGraph;
class PlayableOutput;

// A batch callback of one phase: every output that registered it, over all playing graphs.
typedef void (*OutputPhaseCallback)(const dynamic_array<PlayableOutput*>& outputs);

struct OutputPhaseCallbackEntry
{
    OutputPhaseCallback callback;
    int32_t phase;  // DirectorPhase
};

// Binds a source playable to a consumer. Owned by its graph.
class PlayableOutput : public ListElement
{
public:
    explicit PlayableOutput(int32_t outputKind) : m_OutputKind(outputKind) {}
    virtual ~PlayableOutput();

    // Called when the graph destroys the output, before its handle is released.
    virtual void OnDestroy() {}
    virtual ScriptingClassPtr GetManagedClass() const;
    virtual bool IsOfType(ScriptingClassPtr klass) const { return klass == GetManagedClass(); }
    virtual int32_t GetKind() const = 0;
    virtual void CollectPhaseCallbacks(dynamic_array<OutputPhaseCallbackEntry>& callbacks) = 0;
    // Refuses a playable whose output kind is neither kPlayableOutputKindAny nor this output's kind.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void OnObjectGoingAway(Object*) {}
    virtual void SetSourcePort(int32_t port) { m_SourcePort = port; }
    virtual void OnSourceChanged() = 0;
    // Called before each traversal of this output.
    virtual void OnFrame(const FrameData&, int32_t) {}

    HPlayableOutput GetHandle() { return GetOrCreateHandle(m_HandleNode, kHandleNodeOutput, this); }
    // The source when its handle is valid and it is not destroyed, else null.
    Playable* GetSourcePlayable() const
    {
        Playable* playable = m_SourcePlayable.Get();
        return playable != nullptr && !playable->IsDestroyed() ? playable : nullptr;
    }
    const HPlayable& GetSourceHandle() const { return m_SourcePlayable; }
    int32_t GetSourcePort() const { return m_SourcePort; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }

    // Starts loading the fields a traversal of this output reads first.
    void PrefetchFrameFields() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_SourcePlayable);
    }

    uint8_t m_SourceChanged = 0;  // set when the source is replaced, cleared once told

    // How many times any output's source was replaced; lets a pass that saw no change in the
    // graphs it prepared know whether a source elsewhere was replaced meanwhile.
    static uint32_t GetSourceReplacementCount() { return s_SourceReplacements.load(std::memory_order_relaxed); }

private:
    friend class PlayableGraph;

    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph = nullptr;
    HPlayable m_SourcePlayable;
    float m_Weight = 1.0f;
    int32_t m_OutputKind;
    int32_t m_SourcePort = 0;
    ScriptingGCHandle m_UserObject;

    static std::atomic<uint32_t> s_SourceReplacements;
};
