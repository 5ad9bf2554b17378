#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/BaseRenderer.h"

class PageBumpAllocator;
class RenderNodeQueue;

// One visible renderer as culling hands it to node preparation.
struct RenderNodeVisibleEntry
{
    BaseRenderer* renderer;
    uint32_t lodWord;      // bits 0-27 LOD group index, bit 29: culled by its LOD
    float lodFade;         // used when the entry has a fade mode
    uint8_t lodFadeMode;
};

enum RenderNodePrepareFlags : uint32_t
{
    kPrepareProbeData = 1u << 1,
};

// What a renderer type's node preparation works on: the visible entries from position to end (the
// callback advances position past the entries of its type), the queue that receives the nodes and
// its per-frame pages, and the renderers the job side leaves to the main thread.
class RenderNodeJobContext
{
public:
    RenderNodeJobContext(const RenderNodeVisibleEntry* entries, uint32_t count, RenderNodeQueue& queue, uint32_t flags);

    // Records the entry at the current position for the main-thread preparation.
    void DeferRendererToMainThread() { deferred.push_back(position); }

    const RenderNodeVisibleEntry* entries;
    uint32_t position = 0;
    uint32_t end;
    RenderNodeQueue& queue;
    PageBumpAllocator& allocator;
    uint32_t flags;
    dynamic_array<uint32_t> deferred;   // entry positions
};

typedef void (*RenderNodePrepareCallback)(RenderNodeJobContext& context);

// A renderer type's node preparation: the main-thread form and the job form (which may defer).
void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareCallback mainThread, RenderNodePrepareCallback job);

// Builds the nodes of the visible entries: each run of one renderer type through its job form,
// then the deferred entries, one by one, through its main-thread form. Entries of types without
// callbacks are skipped.
void PrepareRenderNodes(const RenderNodeVisibleEntry* entries, uint32_t count, RenderNodeQueue& queue, uint32_t flags);
