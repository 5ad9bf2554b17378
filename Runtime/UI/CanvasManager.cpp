#include "Runtime/UI/CanvasManager.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
CanvasManager* s_Manager = nullptr;

bool CanvasOrderLess(const Canvas* a, const Canvas* b)
{
    const int32_t modeA = a->GetEffectiveRenderMode();
    const int32_t modeB = b->GetEffectiveRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == kRenderModeScreenSpaceCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (modeA == kRenderModeScreenSpaceOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}
}

CanvasManager::CanvasManager() : m_Canvases(kMemDynamicArray)
{
}

CanvasManager::~CanvasManager()
{
    m_Canvases.clear_dealloc();
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas == nullptr || ContainsCanvas(canvas))
        return;
    if (canvas->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay)
    {
        m_Canvases.push_back(canvas);
        return;
    }
    const int32_t order = canvas->GetSortingOrder();
    auto later = std::find_if(m_Canvases.begin(), m_Canvases.end(), [order](const Canvas* listed) { return listed->GetSortingOrder() > order; });
    m_Canvases.insert(later, canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    DropCanvasSyncs(canvas);
}

bool CanvasManager::ContainsCanvas(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void CanvasManager::SortCanvases()
{
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), CanvasOrderLess);
}

int32_t CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return static_cast<int32_t>(found - m_Canvases.begin());
}

void CanvasManager::QueueRendererSync(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr && renderer != nullptr)
        m_SyncSets[canvas].insert(renderer);
}

void CanvasManager::DropRendererSync(Canvas* canvas, CanvasRenderer* renderer)
{
    auto found = m_SyncSets.find(canvas);
    if (found != m_SyncSets.end())
        found->second.erase(renderer);
}

void CanvasManager::DropCanvasSyncs(Canvas* canvas)
{
    m_SyncSets.erase(canvas);
}

void CanvasManager::TakeQueuedRenderers(Canvas* canvas, dynamic_array<CanvasRenderer*>& output)
{
    output.clear();
    auto found = m_SyncSets.find(canvas);
    if (found == m_SyncSets.end())
        return;
    for (CanvasRenderer* renderer : found->second)
        output.push_back(renderer);
    m_SyncSets.erase(found);
}

bool CanvasManager::HasQueuedRenderers(const Canvas* canvas) const
{
    auto found = m_SyncSets.find(const_cast<Canvas*>(canvas));
    return found != m_SyncSets.end() && !found->second.empty();
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_Manager;
}

void CreateCanvasManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = NewObjectWithLabel<CanvasManager>(kMemManager);
    SetIUISystem(s_Manager);
}

void DestroyCanvasManager()
{
    if (s_Manager == nullptr)
        return;
    SetIUISystem(nullptr);
    DeleteObjectWithLabel(s_Manager, kMemManager);
    s_Manager = nullptr;
}
}
