#pragma once

#include <cstdint>

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Object;
class GameObject;
struct TypeRecord;

// Option bits of a message.
enum MessageOptions : int32_t
{
    kSendToScripts = 1,                 // the default (script) handler of a class applies
    kUnusedMessageOption = 2,
    kDontSendToDisabled = 4,            // script receivers whose GetEnabled is false get nothing
    kSupportedMessagesMaskBit = 8,      // has a bit in GameObject's supported-messages mask; numbered first
};

// One statically declared engine message. Lives for the whole run; numbered once at start-up.
class MessageIdentifier
{
public:
    MessageIdentifier(const char* name, int32_t options, const TypeRecord* parameterType = nullptr,
        const char* scriptParameterClassName = nullptr);
    ~MessageIdentifier();

    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    const char* name;
    const char* scriptParameterClassName;  // null for all but "OnTerrainChanged"
    const TypeRecord* parameterType;       // null when the message carries nothing
    int32_t options;
    int32_t messageIndex = -1;             // -1 until numbered

private:
    StaticInitNode m_Registration;  // appends this identifier to the global list
};

// What a message carries. int, float and bool live in the low 32 bits of data; every other
// parameter type stores a pointer to the engine object or to the value.
struct MessageData
{
    const TypeRecord* type = nullptr;
    uint64_t data = 0;
    ScriptingObjectPtr scriptingObject = nullptr;  // only for the managed-object parameter

    template<class T>
    void SetData(T value, const TypeRecord* valueType);
    template<class T>
    T GetData() const;
};

// Receives (receiver, message index, data).
typedef void (*MessageCallback)(void* receiver, int32_t messageIndex, MessageData& data);
// Asked whether a receiver will really handle a message through the default handler.
typedef bool (*CanHandleMessageCallback)(void* receiver, int32_t messageIndex, MessageData& data);

// Numbers every identifier (checks conflicts, sorts option-8 messages first, then by name).
void InitializeMessageIdentifiers();
// Checks and numbers the given identifiers in place; answers how many carry option 8.
int32_t NumberMessageIdentifiers(dynamic_array<MessageIdentifier*>& identifiers);
dynamic_array<MessageIdentifier*>& GetMessageIdentifierList();
int32_t GetSupportedMessagesCount();
const MessageIdentifier& GetMessageIdentifierByIndex(int32_t index);

// The handler table of every class and message, with the bit table that answers "does class r
// handle message m" in one bit test. Main thread only.
class MessageHandler
{
public:
    MessageHandler();
    ~MessageHandler();

    void PrepareMessageIdentifiers(const TypeRecord* rootClass);
    void RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message,
        MessageCallback handler, const TypeRecord* handlerParameterType);
    void RegisterDefaultHandler(const TypeRecord* classType, MessageCallback handler, CanHandleMessageCallback query);
    // Builds the bit table, inheriting handlers from base classes.
    void Initialize();
    // The same over identifiers numbered by NumberMessageIdentifiers.
    void Initialize(const dynamic_array<MessageIdentifier*>& identifiers);
    void Cleanup();

    // One bit test; false before Initialize.
    bool HasMessageCallback(uint32_t classRow, int32_t messageIndex) const;
    void HandleMessage(uint32_t classRow, void* receiver, const MessageIdentifier& message, MessageData& data);
    bool CanHandleMessage(uint32_t classRow, void* receiver, const MessageIdentifier& message);

private:
    struct ClassRow;
    void GrowRows(uint32_t row);
    void InheritFromBaseClasses();
    // Logs a handler whose parameter type does not match the message's.
    bool RowHandles(uint32_t row, const MessageIdentifier& message) const;

    const TypeRecord* m_RootClass = nullptr;
    dynamic_array<ClassRow*> m_Rows;
    uint32_t m_ClassCount = 0;
    uint32_t m_MessageCount = 0;
    dynamic_array<uint32_t> m_Bits;  // bit (row + message * class count)
};

MessageHandler& GetMessageHandler();
// Null before the engine starts and after it stops.
MessageHandler* GetMessageHandlerPtr();

// Delivers to an object that is not a game object when its class handles the message.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);
// Delivers to every live game object that is active in the hierarchy.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);

template<class T>
inline void MessageData::SetData(T value, const TypeRecord* valueType)
{
    static_assert(sizeof(T) <= sizeof(data), "message data holds at most 8 bytes");
    type = valueType;
    data = 0;
    __builtin_memcpy(&data, &value, sizeof(T));
}

template<class T>
inline T MessageData::GetData() const
{
    static_assert(sizeof(T) <= sizeof(data), "message data holds at most 8 bytes");
    T value;
    __builtin_memcpy(&value, &data, sizeof(T));
    return value;
}
