#include "Runtime/GI/AtlasedSystem.h"

#include "Runtime/GI/Enlighten/OutputTextureRecord.h"

AtlasedSystem::~AtlasedSystem()
{
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        if (m_OutputTextureRecord != nullptr)
            m_OutputTextureRecord->userCount.fetch_sub(1);
        if (m_OutputTextures[kind] != nullptr)
            m_OutputTextures[kind]->Release();
        m_OutputTextures[kind] = nullptr;
    }
}

void AtlasedSystem::CommitOutputTextures()
{
    Enlighten::SolutionSpace* space = GetSolutionSpace();
    if (space == nullptr || !space->HasPendingUpdate())
        return;
    bool updated[Enlighten::SolutionSpace::kOutputKindCount] = {};
    space->ResolvePendingTextureUpdates(updated);
    if (m_OutputTextureRecord == nullptr)
        return;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        m_OutputTextureRecord->pending[kind] = 1;
        m_OutputTextureRecord->written[kind] = updated[kind] ? 1 : 0;
    }
}
