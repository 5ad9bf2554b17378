/*
 * Carries messages from any posting thread to script receivers. Post deep-copies the names and the
 * argument and appends them under the mutex; once per frame a player loop step walks the entries
 * in posting order, finds each target object, converts the argument to a managed value and hands
 * both to the receiver. Everything managed goes through a replaceable hook table. Entries have no
 * destructors, so the queue frees their memory explicitly when it is cleared.
 */
#include "Runtime/GameCode/SendMessageQueue.h"

#include <cstring>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The outermost argument counts as level 1, so level 10 still converts and level 11 becomes null.
constexpr int32_t kMaxConvertedNesting = 10;

SendMessageQueue* s_Queue = nullptr;
// Main thread only, like the conversion that uses it.
int32_t s_ConversionNesting = 0;

// A boxed value is the object with the value stored after its header.
template<class T>
ScriptingObject* CreateBoxed(ScriptingClassPtr klass, T value)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr boxed = CreateScriptingObject(klass);
    // The copy takes sizeof(T) bytes, so T must have the size of the class's value: int32_t for
    // int32, float for floatClass.
    if (boxed != nullptr)
        memcpy(reinterpret_cast<uint8_t*>(boxed) + kScriptingObjectHeaderSize, &value, sizeof(T));
    return boxed;
}

ScriptingObject* DefaultCreateInteger(int32_t value)
{
    return CreateBoxed(GetCommonScriptingClasses().int32, value);
}

ScriptingObject* DefaultCreateNumber(float value)
{
    return CreateBoxed(GetCommonScriptingClasses().floatClass, value);
}

ScriptingObject* DefaultCreateString(const char* bytes, uint32_t length)
{
    // Null bytes give an empty string whatever the length says.
    return CreateScriptingStringWithLength(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
}

ScriptingObject* DefaultCreateObjectArray(int32_t length)
{
    // Elements are typed as the base object class, so one array can hold boxed numbers, strings
    // and further arrays.
    ScriptingClassPtr objectClass = GetCommonScriptingClasses().systemObject;
    return objectClass != nullptr ? CreateScriptingArray(objectClass, sizeof(ScriptingObjectPtr), length) : nullptr;
}

void DefaultSetArrayElement(ScriptingObject* array, int32_t index, ScriptingObject* value)
{
    SetScriptingArrayElementPointer(static_cast<ScriptingArrayPtr>(array), index, value);
}

// The last hook, sendMessage, is null here, so Deliver reports a missing receiver for every object
// it finds.
const SendMessageScriptingHooks kDefaultHooks = {
    DefaultCreateInteger, DefaultCreateNumber, DefaultCreateString, DefaultCreateObjectArray, DefaultSetArrayElement, nullptr,
};
const SendMessageScriptingHooks* s_Hooks = &kDefaultHooks;

// Null stays null, and a failed allocation also gives null; Deliver reads either as an empty name.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr)
        memcpy(copy, text, length + 1);
    return copy;
}

void CopyArgument(const SendMessageArgument& source, SendMessageArgument& target)
{
    // Plain assignment also copies the source's pointers. They are reset at once so that the
    // target never owns the caller's memory, whichever return is taken below.
    target = source;
    target.stringValue = nullptr;
    target.arrayValue = nullptr;
    if (source.type == SendMessageArgument::kString && source.stringValue != nullptr)
    {
        // The extra byte holds a terminator that stringLength does not count. Copying by length
        // keeps zero bytes inside the text.
        target.stringValue = new (std::nothrow) char[source.stringLength + 1];
        if (target.stringValue == nullptr)
        {
            target.stringLength = 0;
            return;
        }
        memcpy(target.stringValue, source.stringValue, source.stringLength);
        target.stringValue[source.stringLength] = 0;
    }
    if (source.type != SendMessageArgument::kArray || source.arrayValue == nullptr || source.arrayCount <= 0)
    {
        // An array without elements gets count 0, so that arrayCount matches what is allocated in
        // the copy. FreeArgument and ConvertArray loop by that count.
        target.arrayCount = source.type == SendMessageArgument::kArray ? 0 : source.arrayCount;
        return;
    }
    target.arrayValue = new (std::nothrow) SendMessageArgument[source.arrayCount];
    if (target.arrayValue == nullptr)
    {
        target.arrayCount = 0;
        return;
    }
    for (int32_t i = 0; i < source.arrayCount; ++i)
        CopyArgument(source.arrayValue[i], target.arrayValue[i]);
}

// Goes through the elements before deleting their array, since they own strings and arrays of
// their own. Resetting the pointers makes a second call harmless.
void FreeArgument(SendMessageArgument& argument)
{
    delete[] argument.stringValue;
    argument.stringValue = nullptr;
    if (argument.arrayValue != nullptr)
    {
        for (int32_t i = 0; i < argument.arrayCount; ++i)
            FreeArgument(argument.arrayValue[i]);
        delete[] argument.arrayValue;
        argument.arrayValue = nullptr;
    }
}

// Recurses through ConvertSendMessageArgument, which counts the nesting. Elements that convert to
// null are stored as null, so the others keep their index.
ScriptingObject* ConvertArray(const SendMessageArgument& argument)
{
    const int32_t count = argument.arrayValue != nullptr && argument.arrayCount > 0 ? argument.arrayCount : 0;
    ScriptingObject* array = s_Hooks->createObjectArray(count);
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        s_Hooks->setArrayElement(array, i, ConvertSendMessageArgument(argument.arrayValue[i]));
    return array;
}

void Deliver(const QueuedSendMessage& entry)
{
    const char* objectName = entry.objectName != nullptr ? entry.objectName : "";
    const char* methodName = entry.methodName != nullptr ? entry.methodName : "";
    // The target is looked up at delivery, so an object created after the post is still found, and
    // one destroyed since is reported.
    Transform* transform = FindGameObjectByPath(objectName);
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        PrintToConsole("SendMessage: object %s not found!\n", objectName);
        return;
    }
    // Converted only once the object is known, so an undeliverable message creates no managed
    // value.
    ScriptingObject* value = ConvertSendMessageArgument(entry.argument);
    const bool received = s_Hooks->sendMessage != nullptr && s_Hooks->sendMessage(*gameObject, methodName, value);
    if (!received)
        PrintToConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
}

void ProcessGlobalQueue()
{
    ProcessQueuedSendMessages(GetSendMessageQueue());
}

void InstallStep(void*)
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepProcessWebSendMessages] = ProcessGlobalQueue;
}

void RemoveStep(void*)
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepProcessWebSendMessages] = nullptr;
}

StaticInitRegistration s_StepRegistration(InstallStep, RemoveStep, 0);
}

void SendMessageQueue::Post(const char* objectName, const char* methodName, const SendMessageArgument& argument)
{
    QueuedSendMessage entry;
    // The copies are made before taking the lock, which keeps the allocations out of the time
    // other threads wait.
    entry.objectName = CopyText(objectName);
    entry.methodName = CopyText(methodName);
    CopyArgument(argument, entry.argument);
    ScopedMutexLock lock(m_Mutex);
    // Only the pointers are copied here. The array owns the memory from now on, and Clear releases
    // it.
    m_Entries.push_back(entry);
}

size_t SendMessageQueue::GetCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Entries.size();
}

void SendMessageQueue::Clear()
{
    for (size_t i = m_Entries.size(); i > 0; --i)
    {
        QueuedSendMessage& entry = m_Entries[i - 1];
        FreeArgument(entry.argument);
        delete[] entry.methodName;
        delete[] entry.objectName;
    }
    m_Entries.resize_uninitialized(0);
}

SendMessageQueue& GetSendMessageQueue()
{
    if (s_Queue == nullptr)
        s_Queue = new SendMessageQueue();
    return *s_Queue;
}

void ProcessQueuedSendMessages(SendMessageQueue& queue)
{
    // Held for the whole pass, so posts from other threads wait until the queue is empty again. A
    // receiver that posts locks it a second time on this thread, which the mutex has to allow.
    ScopedMutexLock lock(queue.m_Mutex);
    // Entries appended by a receiver on this thread are delivered in this pass; the array may
    // move, so each entry is read again by index.
    for (size_t i = 0; i < queue.m_Entries.size(); ++i)
    {
        // A shallow copy: the strings still belong to m_Entries and stay valid because nothing is
        // freed before Clear.
        const QueuedSendMessage entry = queue.m_Entries[i];
        Deliver(entry);
    }
    queue.Clear();
}

ScriptingObject* ConvertSendMessageArgument(const SendMessageArgument& argument)
{
    ScriptingObject* result = nullptr;
    // Counts up before the test and down after the switch on every path, so the counter returns to
    // zero after each top-level conversion.
    if (++s_ConversionNesting <= kMaxConvertedNesting)
    {
        switch (argument.type)
        {
            case SendMessageArgument::kInteger: result = s_Hooks->createInteger(argument.integerValue); break;
            case SendMessageArgument::kNumber: result = s_Hooks->createNumber(argument.numberValue); break;
            case SendMessageArgument::kString: result = s_Hooks->createString(argument.stringValue, argument.stringLength); break;
            case SendMessageArgument::kArray: result = ConvertArray(argument); break;
            // Unknown types end up as null, just like kNone.
            default: break;
        }
    }
    --s_ConversionNesting;
    return result;
}

void SetSendMessageScriptingHooks(const SendMessageScriptingHooks* hooks)
{
    // Only the pointer is kept, so the table has to live as long as it is installed.
    s_Hooks = hooks != nullptr ? hooks : &kDefaultHooks;
}
