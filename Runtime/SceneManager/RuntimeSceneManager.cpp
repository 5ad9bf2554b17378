#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Transform/Transform.h"

VorelScene::VorelScene()
    : m_Roots(NewObjectWithLabel<TransformSceneRootNode>(kMemManager))
{
    m_Roots->previous = m_Roots->next = m_Roots;
}

VorelScene::~VorelScene()
{
    while (m_Roots->next != m_Roots)
        RemoveRoot(*m_Roots->next->owner);
    DeleteObjectWithLabel(m_Roots, kMemManager);
}

void VorelScene::AddRoot(VorelScene& scene, Transform& root)
{
    RemoveRoot(root);
    TransformSceneRootNode& node = root.m_SceneRootNode;
    TransformSceneRootNode& head = *scene.m_Roots;
    node.owner = &root;
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
    root.m_Scene = &scene;
}

void VorelScene::RemoveRoot(Transform& root)
{
    TransformSceneRootNode& node = root.m_SceneRootNode;
    if (node.previous == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
    root.m_Scene = nullptr;
}

uint32_t VorelScene::GetRootCount() const
{
    uint32_t count = 0;
    for (const TransformSceneRootNode* node = m_Roots->next; node != m_Roots; node = node->next)
        ++count;
    return count;
}

void VorelScene::GetRoots(dynamic_array<Transform*>& roots) const
{
    for (const TransformSceneRootNode* node = m_Roots->next; node != m_Roots; node = node->next)
        roots.push_back(node->owner);
}

void RuntimeSceneManager::SetActiveScene(VorelScene* scene)
{
    if (scene != nullptr && std::find(m_LoadedScenes.begin(), m_LoadedScenes.end(), scene) == m_LoadedScenes.end())
        m_LoadedScenes.push_back(scene);
    m_ActiveScene = scene;
}

void RuntimeSceneManager::AddLoadedScene(VorelScene* scene)
{
    if (scene == nullptr)
        return;
    auto found = std::find(m_LoadedScenes.begin(), m_LoadedScenes.end(), scene);
    if (found != m_LoadedScenes.end())
        m_LoadedScenes.erase(found);
    m_LoadedScenes.push_back(scene);
}

void RuntimeSceneManager::RemoveLoadedScene(VorelScene* scene)
{
    auto found = std::find(m_LoadedScenes.begin(), m_LoadedScenes.end(), scene);
    if (found != m_LoadedScenes.end())
        m_LoadedScenes.erase(found);
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
}

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager s_SceneManager;
    return s_SceneManager;
}
