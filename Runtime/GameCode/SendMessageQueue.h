#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"

class GameObject;
struct ScriptingObject;

// A simple value handed to a script method with a queued message. Strings and arrays are owned
// (allocated with the global array new).
struct SendMessageArgument
{
    enum Type : int32_t { kNone = 0, kInteger = 2, kNumber = 3, kString = 4, kArray = 5 };

    int32_t type = kNone;                       // any value other than 2-5: no argument
    int32_t integerValue = 0;
    float numberValue = 0.0f;
    uint32_t stringLength = 0;                  // bytes
    char* stringValue = nullptr;                // UTF-8; null is the empty string
    int32_t arrayCount = 0;
    SendMessageArgument* arrayValue = nullptr;  // arrayCount elements
};

// A script method addressed by game object name (or "/"-separated path) and method name.
struct QueuedSendMessage
{
    char* objectName = nullptr;  // owned; null reads as ""
    char* methodName = nullptr;  // owned; null reads as ""
    SendMessageArgument argument;
};

// Messages for script methods posted from outside the engine's code, delivered once per frame on
// the main thread. Posting and delivery hold the mutex.
class SendMessageQueue
{
public:
    SendMessageQueue() : m_Entries(kMemDefault) {}
    ~SendMessageQueue() { Clear(); }

    SendMessageQueue(const SendMessageQueue&) = delete;
    SendMessageQueue& operator=(const SendMessageQueue&) = delete;

    // Appends a deep copy of the names and the argument. Nothing in the engine posts; tests do.
    void Post(const char* objectName, const char* methodName, const SendMessageArgument& argument);
    size_t GetCount();

private:
    friend void ProcessQueuedSendMessages(SendMessageQueue& queue);

    // Frees every entry, last first; the capacity stays. Caller holds the mutex.
    void Clear();

    Mutex m_Mutex;
    dynamic_array<QueuedSendMessage> m_Entries;  // posting order
};

// The queue, created on first call (on the main thread).
SendMessageQueue& GetSendMessageQueue();

// Delivers every entry, those appended meanwhile by the delivering thread included, then empties
// the queue.
void ProcessQueuedSendMessages(SendMessageQueue& queue);

// The managed value of an argument; null for no argument and below ten nested levels.
ScriptingObject* ConvertSendMessageArgument(const SendMessageArgument& argument);

// How delivery reaches the managed side. Without hooks installed, values are created through the
// scripting API and no receiver exists.
struct SendMessageScriptingHooks
{
    ScriptingObject* (*createInteger)(int32_t value);
    ScriptingObject* (*createNumber)(float value);
    ScriptingObject* (*createString)(const char* bytes, uint32_t length);
    ScriptingObject* (*createObjectArray)(int32_t length);
    void (*setArrayElement)(ScriptingObject* array, int32_t index, ScriptingObject* value);
    // Whether some receiver of the method existed.
    bool (*sendMessage)(GameObject& gameObject, const char* methodName, ScriptingObject* value);
};

// Null restores the defaults.
void SetSendMessageScriptingHooks(const SendMessageScriptingHooks* hooks);
