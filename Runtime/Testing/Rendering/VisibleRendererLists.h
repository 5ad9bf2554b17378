#pragma once

#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/RenderNodePreparation.h"

// Culling output for node preparation made by hand: every added renderer is a visible scene
// node of its renderer list, in the order added.
class VisibleRendererLists
{
public:
    void Add(BaseRenderer* renderer, uint32_t list = kRendererListDynamic, uint32_t sceneFlags = 0)
    {
        SceneNode node;
        node.renderer = renderer;
        node.flags = sceneFlags;
        m_Indices[list].push_back(static_cast<int32_t>(m_Nodes[list].size()));
        m_Nodes[list].push_back(node);
    }

    // Valid until the next Add.
    const RenderNodeSourceLists& Get()
    {
        for (uint32_t list = 0; list < kRendererListCount; ++list)
        {
            m_Lists[list] = IndexList { m_Indices[list].data(), static_cast<int32_t>(m_Indices[list].size()), static_cast<int32_t>(m_Indices[list].size()) };
            m_Source.visible[list] = &m_Lists[list];
            m_Source.nodes[list] = m_Nodes[list].data();
        }
        return m_Source;
    }

private:
    std::vector<SceneNode> m_Nodes[kRendererListCount];
    std::vector<int32_t> m_Indices[kRendererListCount];
    IndexList m_Lists[kRendererListCount] = {};
    RenderNodeSourceLists m_Source;
};
