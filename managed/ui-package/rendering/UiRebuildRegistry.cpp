#include "managed/ui-package/rendering/UiRebuildRegistry.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Predicate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/masking/UiClipperRegistry.h"

namespace
{
using VorelEngine::Debug;
using VorelEngine::UISystemProfilerApi;
using VorelEngine::UI::IUiRebuildTarget;
using VorelEngine::UI::UiRebuildRegistry;
using TargetQueue = VorelEngine::Events::ListedSet<OrvaneObject*>;

constexpr const char* kGraphicQueueRefused = "{0} was not queued for a graphic rebuild: the graphic rebuild pass is running.";
constexpr const char* kCancelRefused = "{0} was left queued: its rebuild pass is running.";

IUiRebuildTarget* TargetAt(TargetQueue* queue, int32_t index) { return static_cast<IUiRebuildTarget*>(queue->get_Item(index)); }

void RequireTarget(IUiRebuildTarget* target)
{
    if (target == nullptr)
        OrvaneRaiseArgumentNull("target");
}

void LogNamingTarget(const char* format, IUiRebuildTarget* target)
{
    auto* arguments = OrvaneNewArrayOf<OrvaneObject*>(1);
    arguments->Elements()[0] = target;
    Debug::LogErrorFormat(OrvaneNewString(format), arguments);
}

// A managed failure inside the pass, logged against the target's transform when it has one.
void LogFailure(const OrvaneExceptionWrapper& failure, IUiRebuildTarget* target)
{
    VorelEngine::Transform* context = nullptr;
    try
    {
        context = target != nullptr ? target->get_RebuildTransform() : nullptr;
    }
    catch (const OrvaneExceptionWrapper&)
    {
        context = nullptr;
    }
    if (auto* exception = OrvaneAs<System::Exception>(failure.Exception()))
        Debug::LogExceptionContext(exception, context);
    else
        Debug::LogErrorContext(failure.Exception(), context);
}

// Runs call for the target; a managed failure is logged and the caller goes on.
template<class Call>
void Guarded(IUiRebuildTarget* target, Call&& call)
{
    try
    {
        call();
    }
    catch (const OrvaneExceptionWrapper& failure)
    {
        LogFailure(failure, target);
    }
}

void RunFramePassOf(UiRebuildRegistry* self) { self->RunFramePass(); }
}

namespace VorelEngine::UI
{
UiRebuildRegistry* UiRebuildRegistry::s_Shared = nullptr;
System::Comparison<OrvaneObject*>* UiRebuildRegistry::s_DepthOrder = nullptr;

void UiRebuildRegistry::cctor() { s_DepthOrder = OrvaneNewDelegate<System::Comparison<OrvaneObject*>>(nullptr, &CompareAncestorDepth); }

void UiRebuildRegistry::ctor()
{
    m_LayoutQueue = OrvaneNew<TargetQueue>();
    m_LayoutQueue->ctor();
    m_GraphicQueue = OrvaneNew<TargetQueue>();
    m_GraphicQueue->ctor();
    Canvas::add_willRenderCanvases(OrvaneNewDelegate<Canvas::WillRenderCanvases>(this, &RunFramePassOf));
}

UiRebuildRegistry* UiRebuildRegistry::Shared()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiRebuildRegistry>());
    if (s_Shared == nullptr)
    {
        auto* made = OrvaneNew<UiRebuildRegistry>();
        made->ctor();
        s_Shared = made;
    }
    return s_Shared;
}

bool UiRebuildRegistry::TryQueueLayoutRebuild(IUiRebuildTarget* target)
{
    RequireTarget(target);
    return Shared()->m_LayoutQueue->AddIfAbsent(target);
}

bool UiRebuildRegistry::TryQueueGraphicRebuild(IUiRebuildTarget* target)
{
    RequireTarget(target);
    UiRebuildRegistry* registry = Shared();
    if (registry->m_InGraphicPass)
    {
        LogNamingTarget(kGraphicQueueRefused, target);
        return false;
    }
    return registry->m_GraphicQueue->AddIfAbsent(target);
}

void UiRebuildRegistry::CancelRebuild(IUiRebuildTarget* target)
{
    RequireTarget(target);
    UiRebuildRegistry* registry = Shared();
    CancelIn(registry->m_LayoutQueue, registry->m_InLayoutPass, target, &IUiRebuildTarget::OnLayoutRebuilt);
    CancelIn(registry->m_GraphicQueue, registry->m_InGraphicPass, target, &IUiRebuildTarget::OnGraphicRebuilt);
}

// The completion comes first, whether or not the target was queued.
void UiRebuildRegistry::CancelIn(TargetQueue* queue, bool passRunning, IUiRebuildTarget* target, Completion completion)
{
    if (passRunning)
    {
        LogNamingTarget(kCancelRefused, target);
        return;
    }
    (target->*completion)();
    queue->Remove(target);
}

bool UiRebuildRegistry::IsLiveTarget(IUiRebuildTarget* target)
{
    if (target == nullptr)
        return false;
    if (auto* engineObject = OrvaneAs<Object>(target))
        return Object::op_Inequality(engineObject, nullptr);
    return true;
}

int32_t UiRebuildRegistry::AncestorCount(Transform* transform)
{
    int32_t count = 0;
    if (Object::op_Equality(transform, nullptr))
        return count;
    for (Transform* parent = transform->get_parent(); parent != nullptr; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t UiRebuildRegistry::CompareAncestorDepth(OrvaneObject* a, OrvaneObject* b)
{
    return AncestorCount(static_cast<IUiRebuildTarget*>(a)->get_RebuildTransform()) -
        AncestorCount(static_cast<IUiRebuildTarget*>(b)->get_RebuildTransform());
}

void UiRebuildRegistry::Complete(IUiRebuildTarget* target, Completion completion)
{
    Guarded(target, [&] { (target->*completion)(); });
}

// Downwards, so the entry that a removal moves into the hole was examined already.
void UiRebuildRegistry::DropDeadTargets(TargetQueue* queue, Completion completion)
{
    for (int32_t i = queue->get_Count() - 1; i >= 0; --i)
    {
        IUiRebuildTarget* target = TargetAt(queue, i);
        if (target == nullptr)
            queue->RemoveAt(i);
        else if (target->IsGone())
        {
            queue->RemoveAt(i);
            Complete(target, completion);
        }
    }
}

// The count is read at every step: targets queued by a stage call join this stage and the later ones.
void UiRebuildRegistry::RunStageOver(TargetQueue* queue, UiRebuildStage stage)
{
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        IUiRebuildTarget* target = TargetAt(queue, i);
        if (IsLiveTarget(target))
            Guarded(target, [&] { target->RunStage(stage); });
    }
}

// The flag and the queue are cleared on every path: a flag left set would refuse every later
// graphic rebuild.
void UiRebuildRegistry::RunPass(TargetQueue* queue, bool& passRunning, System::Comparison<OrvaneObject*>* order, UiRebuildStage first,
    UiRebuildStage last, Completion completion)
{
    passRunning = true;
    try
    {
        if (order != nullptr)
            queue->Sort(order);
        for (int32_t stage = first; stage <= last; ++stage)
            RunStageOver(queue, static_cast<UiRebuildStage>(stage));
        for (int32_t i = 0; i < queue->get_Count(); ++i)
            Complete(TargetAt(queue, i), completion);
    }
    catch (...)
    {
        queue->Clear();
        passRunning = false;
        throw;
    }
    queue->Clear();
    passRunning = false;
}

void UiRebuildRegistry::RunFramePass()
{
    UISystemProfilerApi::BeginSample(UISystemProfilerApi::SampleType_Layout);
    try
    {
        DropDeadTargets(m_LayoutQueue, &IUiRebuildTarget::OnLayoutRebuilt);
        DropDeadTargets(m_GraphicQueue, &IUiRebuildTarget::OnGraphicRebuilt);
        RunPass(m_LayoutQueue, m_InLayoutPass, s_DepthOrder, BeforeLayout, AfterLayout, &IUiRebuildTarget::OnLayoutRebuilt);
        // A failing clipper ends the pass; graphic targets stay queued for the next frame.
        UiClipperRegistry::RunCullPass();
        RunPass(m_GraphicQueue, m_InGraphicPass, nullptr, BeforeRender, LateBeforeRender, &IUiRebuildTarget::OnGraphicRebuilt);
    }
    catch (...)
    {
        UISystemProfilerApi::EndSample(UISystemProfilerApi::SampleType_Layout);
        throw;
    }
    UISystemProfilerApi::EndSample(UISystemProfilerApi::SampleType_Layout);
}
}

using VorelEngine::UI::UiRebuildRegistry;

ORVANE_CLASS(UiRebuildRegistry, "VorelEngine.UI", "UiRebuildRegistry", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_InLayoutPass, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InGraphicPass, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LayoutQueue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_GraphicQueue, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Shared, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_DepthOrder, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UiRebuildRegistry::cctor);
    ORVANE_METHOD(".ctor", &UiRebuildRegistry::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Shared", &UiRebuildRegistry::Shared, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueueLayoutRebuild", &UiRebuildRegistry::QueueLayoutRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryQueueLayoutRebuild", &UiRebuildRegistry::TryQueueLayoutRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueueGraphicRebuild", &UiRebuildRegistry::QueueGraphicRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryQueueGraphicRebuild", &UiRebuildRegistry::TryQueueGraphicRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CancelRebuild", &UiRebuildRegistry::CancelRebuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLayoutPassRunning", &UiRebuildRegistry::IsLayoutPassRunning, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsGraphicPassRunning", &UiRebuildRegistry::IsGraphicPassRunning, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RunFramePass", &UiRebuildRegistry::RunFramePass, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLiveTarget", &UiRebuildRegistry::IsLiveTarget, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AncestorCount", &UiRebuildRegistry::AncestorCount, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareAncestorDepth", &UiRebuildRegistry::CompareAncestorDepth, kOrvaneStatic, kOrvaneNotVirtual);
}
