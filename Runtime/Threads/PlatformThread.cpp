/*
 * Runs a Thread record on a pthread: creates it, maps the record's level to a quality-of-service
 * class and a scheduling priority, names it and joins it. Create must come first, because it
 * records the handle and the creation priority from which ApplyPriority works out its targets.
 * Join drops the handle, after which ApplyPriority answers ESRCH and another Join does nothing.
 */
#include "Runtime/Threads/PlatformThread.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
typedef int (*QualityOfServiceSetter)(pthread_attr_t* attributes, uint32_t qualityClass, int relativePriority);
typedef int (*ThreadNameSetter)(pthread_t thread, const char* name);

int SetNoQualityOfService(pthread_attr_t*, uint32_t, int)
{
    return 0;
}

// Looked up once per process; platforms without the setter get the no-op.
QualityOfServiceSetter GetQualityOfServiceSetter()
{
    static const QualityOfServiceSetter setter = []() {
        // Looked up by name at run time, so the program still links and starts where the platform
        // lacks the function.
        void* symbol = dlsym(RTLD_DEFAULT, "pthread_attr_set_qos_class_np");
        return symbol != nullptr ? reinterpret_cast<QualityOfServiceSetter>(symbol) : &SetNoQualityOfService;
    }();
    return setter;
}

void SetCreationAttributes(pthread_attr_t* attributes, uint32_t stackSize, int32_t level)
{
    // An explicit stack size excludes the quality-of-service class: such a thread gets its level
    // only through the scheduling priority applied after creation.
    if (stackSize != 0)
    {
        pthread_attr_setstacksize(attributes, stackSize);
        return;
    }
    GetQualityOfServiceSetter()(attributes, PlatformThread::QualityOfServiceClassForLevel(level), 0);
}
}

uint32_t PlatformThread::QualityOfServiceClassForLevel(int32_t level)
{
    switch (level)
    {
        case kLowPriority: return kQualityOfServiceBackground;
        case kBelowNormalPriority: return kQualityOfServiceUtility;
        case kHighPriority: return kQualityOfServiceUserInitiated;
        case kRealtimePriority: return kQualityOfServiceUserInteractive;
        default: return kQualityOfServiceDefault;
    }
}

int32_t PlatformThread::SchedulingPriorityForLevel(int32_t level, const SchedulingRange& range)
{
    switch (level)
    {
        // Integer division rounds the half down: with minimum 15 and creation 30 the result is 15
        // + 7 = 22.
        case kBelowNormalPriority: return range.minimum + (range.creation - range.minimum) / 2;
        case kNormalPriority: return range.creation;
        case kHighPriority:
        case kRealtimePriority: return range.maximum;
        default: return range.minimum;
    }
}

int32_t PlatformThread::LevelForSchedulingPriority(int32_t priority, int32_t currentLevel, const SchedulingRange& range)
{
    // The first match wins, so where the range collapses and several values coincide, the lowest
    // level is returned. The maximum reads back as kHighPriority, since kRealtimePriority shares
    // that value.
    if (priority == range.minimum)
        return kLowPriority;
    if (priority == range.minimum + (range.creation - range.minimum) / 2)
        return kBelowNormalPriority;
    if (priority == range.creation)
        return kNormalPriority;
    if (priority == range.maximum)
        return kHighPriority;
    return currentLevel;
}

int PlatformThread::Create(Thread* thread, uint32_t stackSize, int32_t processorMask)
{
    m_CreationPriority = 0;
    m_ProcessorMask = processorMask;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    SetCreationAttributes(&attributes, stackSize, thread->GetPriority());
    int result = pthread_create(&m_Thread, &attributes, ThreadEntry, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // Resets the handle so that HasThread is false and a later Join returns at once.
        m_Thread = ThreadId();
        return result;
    }

    // A short thread may have ended already; its scheduling cannot be read then, and that is no
    // failure of the creation.
    int policy = 0;
    sched_param parameters = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_CreationPriority = parameters.sched_priority;
    // The normal level's target is the creation priority itself, so there is nothing to apply. The
    // result of ApplyPriority is ignored: the thread is already running, and Create reports only
    // whether it was created.
    if (thread->GetPriority() != kNormalPriority)
        ApplyPriority(thread);
    return 0;
}

int PlatformThread::ApplyPriority(Thread* thread)
{
    if (!HasThread())
        return ESRCH;
    int policy = 0;
    sched_param parameters = {};
    int result = pthread_getschedparam(m_Thread, &policy, &parameters);
    if (result != 0)
        return result;

    // Uses the priority recorded at creation, not the current one, so repeated changes of level do
    // not shift the halfway point.
    SchedulingRange range = { sched_get_priority_min(policy), sched_get_priority_max(policy), m_CreationPriority };
    int32_t target = SchedulingPriorityForLevel(thread->GetPriority(), range);
    if (target == parameters.sched_priority)
        return 0;

    // A refusal is not an error: the read-back below tells what the thread really got.
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
    result = pthread_getschedparam(m_Thread, &policy, &parameters);
    if (result != 0)
        return result;
    // For example, if 47 was asked for but the thread stays at its creation priority of 31, the
    // record goes back to kNormalPriority.
    if (parameters.sched_priority != target)
        thread->m_Priority.store(LevelForSchedulingPriority(parameters.sched_priority, thread->GetPriority(), range), std::memory_order_relaxed);
    return 0;
}

void PlatformThread::SetName(const Thread* thread)
{
    if (thread->m_Name == nullptr)
        return;
    ThreadNameSetter setName = reinterpret_cast<ThreadNameSetter>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    char platformName[kMaxNameLength + 1];
    snprintf(platformName, sizeof(platformName), "%s", thread->m_Name);
    // Names the calling thread, so this has to run on the thread that the record describes.
    setName(pthread_self(), platformName);
}

void PlatformThread::Join(const Thread* thread)
{
    if (!HasThread())
        return;
    // The platform refuses a self-join; it is not asked, so nothing can wait for itself.
    bool joiningItself = pthread_equal(m_Thread, pthread_self()) != 0;
    if (joiningItself)
        LogFormatted(kLogModeError, 0, __LINE__, "***Thread '%s' tried to join itself!***", thread->m_Name != nullptr ? thread->m_Name : "");

    // The self-join takes the same error path as a failed pthread_join, with EDEADLK as its
    // result.
    int result = joiningItself ? EDEADLK : pthread_join(m_Thread, nullptr);
    if (result != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Error joining threads: %d", result);
    // Nobody can join the thread once its handle is dropped, so it releases itself when it ends.
    if (joiningItself)
        pthread_detach(m_Thread);
    // Dropped even when the join failed, so no later call uses the old handle.
    m_Thread = ThreadId();
}
