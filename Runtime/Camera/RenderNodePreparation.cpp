#include "Runtime/Camera/RenderNodePreparation.h"

#include "Runtime/Graphics/Mesh/RenderNode.h"

namespace
{
struct RendererTypeCallbacks
{
    RenderNodePrepareCallback mainThread;
    RenderNodePrepareCallback job;
};

RendererTypeCallbacks s_Callbacks[kRendererTypeCount] = {};

RendererType EntryType(const RenderNodeVisibleEntry& entry)
{
    return entry.renderer->GetRendererType();
}
}

RenderNodeJobContext::RenderNodeJobContext(const RenderNodeVisibleEntry* visible, uint32_t count, RenderNodeQueue& nodeQueue, uint32_t prepareFlags)
    : entries(visible), end(count), queue(nodeQueue), allocator(nodeQueue.GetAllocator()), flags(prepareFlags), deferred(kMemTempAlloc)
{
}

void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareCallback mainThread, RenderNodePrepareCallback job)
{
    s_Callbacks[type] = RendererTypeCallbacks { mainThread, job };
}

void PrepareRenderNodes(const RenderNodeVisibleEntry* entries, uint32_t count, RenderNodeQueue& queue, uint32_t flags)
{
    RenderNodeJobContext context(entries, count, queue, flags);
    while (context.position < count)
    {
        const RendererTypeCallbacks& callbacks = s_Callbacks[EntryType(entries[context.position])];
        const uint32_t before = context.position;
        if (callbacks.job != nullptr)
            callbacks.job(context);
        // A callback that took nothing (or a type without one) leaves the entry behind.
        if (context.position == before)
            ++context.position;
    }

    for (uint32_t position : context.deferred)
    {
        const RendererTypeCallbacks& callbacks = s_Callbacks[EntryType(entries[position])];
        if (callbacks.mainThread == nullptr)
            continue;
        RenderNodeJobContext single(entries, position + 1, queue, flags);
        single.position = position;
        callbacks.mainThread(single);
    }
}
