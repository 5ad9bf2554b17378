/*
 * Keeps order and callback pairs in one managed list, sorted as they are inserted, and runs them
 * from front to back. Both operations fetch the list through a helper that first makes sure the
 * static constructor has created it, then hold its monitor while they use it. The registrations at
 * the end describe the two classes to the managed runtime.
 */
#include "managed/engine-api/services/application/BeforeRenderHelper.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::BeforeRenderHelper;
using BlockList = System::Collections::Generic::List<OrvaneObject*>;

void BeforeRenderHelper_cctor()
{
    BeforeRenderHelper::s_OrderBlocks = BlockList::New();
}

BlockList* Blocks()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<BeforeRenderHelper>());
    return BeforeRenderHelper::s_OrderBlocks;
}
}

namespace VorelEngine
{
System::Collections::Generic::List<OrvaneObject*>* BeforeRenderHelper::s_OrderBlocks = nullptr;

void BeforeRenderHelper::RegisterCallback(int32_t order, System::Action* callback)
{
    BlockList* blocks = Blocks();
    OrderBlock* block = OrvaneNew<OrderBlock>();
    block->order = order;
    block->callback = callback;
    // Finding the place and inserting happen under one lock, so no other registration can shift
    // the index in between.
    System::Threading::MonitorScope lock(blocks);
    // Walks back from the end past strictly greater orders. With -1, 0, 5 in the list, a new 0
    // passes the 5, stops at the old 0 and goes in at index 2, so equal orders keep the order of
    // registration.
    int32_t index = blocks->get_Count();
    while (index > 0 && static_cast<OrderBlock*>(blocks->get_Item(index - 1))->order > order)
        --index;
    blocks->Insert(index, block);
}

void BeforeRenderHelper::Invoke()
{
    BlockList* blocks = Blocks();
    // The monitor can be entered again by the thread that holds it, so a callback may call
    // RegisterCallback; other threads wait until the run has ended.
    System::Threading::MonitorScope lock(blocks);
    // The count is read on every pass: a callback may register another on this thread.
    for (int32_t index = 0; index < blocks->get_Count(); ++index)
    {
        System::Action* callback = static_cast<OrderBlock*>(blocks->get_Item(index))->callback;
        if (callback != nullptr)
            callback->Invoke();
    }
}
}

ORVANE_CLASS(VorelEngine::BeforeRenderHelper::OrderBlock, "", "OrderBlock", kCoreModule, System::Object)
{
    ORVANE_NESTED_IN(VorelEngine::BeforeRenderHelper);
    ORVANE_FIELD(order, kOrvaneFieldPublic);
    ORVANE_FIELD(callback, kOrvaneFieldPublic);
}
ORVANE_CLASS(VorelEngine::BeforeRenderHelper, "VorelEngine", "BeforeRenderHelper", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(s_OrderBlocks, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&BeforeRenderHelper_cctor);
    ORVANE_METHOD("RegisterCallback", &VorelEngine::BeforeRenderHelper::RegisterCallback, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Invoke", &VorelEngine::BeforeRenderHelper::Invoke, kOrvaneStatic, kOrvaneNotVirtual);
}
