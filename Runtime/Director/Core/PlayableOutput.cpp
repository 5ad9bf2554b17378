/*
 * Ties an output's handle node to its lifetime and selects the playable that feeds it. Connecting
 * a playable marks this output and advances a counter shared by all outputs; the source is kept as
 * a versioned handle, not as a pointer.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

std::atomic<uint32_t> PlayableOutput::s_SourceReplacements{ 0 };

PlayableOutput::~PlayableOutput()
{
    // The node is null if nobody asked for a handle, which Release ignores.
    GetHandleNodePool(kHandleNodeOutput).Release(m_HandleNode);
    GCHandle::Release(m_UserObject);
}

ScriptingClassPtr PlayableOutput::GetManagedClass() const
{
    const CoreScriptingClasses* classes = PeekCoreScriptingClasses();
    return classes != nullptr ? classes->Class(kCorePlayableOutput) : nullptr;
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        m_SourcePlayable = HPlayable();
        return true;
    }
    // Refusing before any write leaves the previous source in place.
    if (playable->GetOutputKind() != kPlayableOutputKindAny && playable->GetOutputKind() != m_OutputKind)
        return false;
    m_SourceChanged = 1;
    s_SourceReplacements.fetch_add(1, std::memory_order_relaxed);
    m_SourcePlayable = playable->GetHandle();
    return true;
}
