/*
 * Numbers the engine's messages, records which class handles which message and calls the handlers.
 * Identifiers join one list during static initialization; PrepareMessageIdentifiers then sorts and
 * numbers it, and callbacks are registered per class under those numbers. Initialize comes last:
 * it copies handlers from base classes to derived ones and packs the answers into a bit table.
 * Sending to an object tests its bit first and calls the handler only when the bit is set.
 * Changing the numbering or adding callbacks later needs another Initialize before the bits agree.
 */
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Null before CreateIdentifierList and after DestroyIdentifierList. The list holds pointers to
// identifiers it doesn't own.
dynamic_array<MessageIdentifier*>* s_Identifiers = nullptr;
int32_t s_SupportedMessagesCount = 0;

void CreateIdentifierList(void*)
{
    s_Identifiers = NewObjectWithLabel<dynamic_array<MessageIdentifier*> >(kMemPermanent, kMemPermanent);
}

void DestroyIdentifierList(void*)
{
    DeleteObjectWithLabel(s_Identifiers, kMemPermanent);
    s_Identifiers = nullptr;
    s_SupportedMessagesCount = 0;
}

// Order -1: the list exists before any identifier (order 0) appends itself.
StaticInitRegistration s_IdentifierListRegistration(CreateIdentifierList, DestroyIdentifierList, -1);

void AppendIdentifier(void* userData)
{
    if (s_Identifiers != nullptr)
        s_Identifiers->push_back(static_cast<MessageIdentifier*>(userData));
}

MessageHandler* s_MessageHandler = nullptr;

void CreateMessageHandler(void*)
{
    s_MessageHandler = NewObjectWithLabel<MessageHandler>(kMemPermanent);
}

void DestroyMessageHandler(void*)
{
    DeleteObjectWithLabel(s_MessageHandler, kMemPermanent);
    s_MessageHandler = nullptr;
}

// Order 0 is enough, because the constructor only sets up two empty arrays and doesn't read the
// identifier list.
StaticInitRegistration s_MessageHandlerRegistration(CreateMessageHandler, DestroyMessageHandler, 0);

bool IsSupportedMessage(const MessageIdentifier* message)
{
    return (message->options & kSupportedMessagesMaskBit) != 0;
}

// Supported messages come first, so their numbers run from 0 to the supported count minus 1
// without gaps. Within each group the order is by name; equal names compare as equal, and the
// stable sort keeps them in list order.
bool NumberedBefore(const MessageIdentifier* a, const MessageIdentifier* b)
{
    if (IsSupportedMessage(a) != IsSupportedMessage(b))
        return IsSupportedMessage(a);
    return std::strcmp(a->name, b->name) < 0;
}

// Conflicts are only logged, one error for each difference, and numbering goes on regardless.
void ReportConflicts(const MessageIdentifier& first, const MessageIdentifier& other)
{
    static const char* const kParameterConflict = "There are conflicting definitions of the message: %s. "
        "The parameter of one message has to be the same across all definitions of that message.";
    if (first.parameterType != other.parameterType)
        LogFormatted(kLogModeError, 0, __LINE__, kParameterConflict, first.name);
    if (first.scriptParameterClassName != other.scriptParameterClassName)
        LogFormatted(kLogModeError, 0, __LINE__, kParameterConflict, first.name);
    if (first.options != other.options)
        LogFormatted(kLogModeError, 0, __LINE__, "There are conflicting options of the message: %s", first.name);
}

// Compares every identifier with the first one of its name, in list order.
void CheckConflicts(const dynamic_array<MessageIdentifier*>& identifiers)
{
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (std::strcmp(identifiers[j]->name, identifiers[i]->name) != 0)
                continue;
            ReportConflicts(*identifiers[j], *identifiers[i]);
            // Stopping at the first match gives each repeated definition one comparison: three
            // definitions of a message make two comparisons, both against the first.
            break;
        }
    }
}

// A message may have no parameter type; the text "null" keeps a null pointer away from the %s in
// the log call.
const char* TypeNameOrNull(const TypeRecord* type)
{
    return type != nullptr ? type->className : "null";
}
}

MessageIdentifier::MessageIdentifier(const char* name_, int32_t options_, const TypeRecord* parameterType_,
    const char* scriptParameterClassName_)
    : name(name_), scriptParameterClassName(scriptParameterClassName_), parameterType(parameterType_), options(options_)
{
    // The registry gets this object's address as user data and AppendIdentifier puts it in the
    // list later, so an identifier must stay where it was constructed.
    StaticInitRegistry::Register(m_Registration, AppendIdentifier, nullptr, 0, this);
}

MessageIdentifier::~MessageIdentifier()
{
    StaticInitRegistry::Unregister(m_Registration);
    // An identifier that goes away before the list must not stay in it.
    if (s_Identifiers == nullptr)
        return;
    auto found = std::find(s_Identifiers->begin(), s_Identifiers->end(), this);
    if (found != s_Identifiers->end())
        s_Identifiers->erase(found);
}

// Reorders the list itself, so that position and messageIndex are the same;
// GetMessageIdentifierByIndex and Initialize depend on that. Supported "B" and "A" with
// unsupported "C" become A 0, B 1, C 2, and the result is 2. Repeated names aren't merged: each
// definition gets its own number.
int32_t NumberMessageIdentifiers(dynamic_array<MessageIdentifier*>& identifiers)
{
    CheckConflicts(identifiers);
    std::stable_sort(identifiers.begin(), identifiers.end(), NumberedBefore);
    int32_t supportedCount = 0;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        identifiers[i]->messageIndex = static_cast<int32_t>(i);
        if (IsSupportedMessage(identifiers[i]))
            ++supportedCount;
    }
    return supportedCount;
}

void InitializeMessageIdentifiers()
{
    if (s_Identifiers == nullptr)
        return;
    s_SupportedMessagesCount = NumberMessageIdentifiers(*s_Identifiers);
}

dynamic_array<MessageIdentifier*>& GetMessageIdentifierList()
{
    return *s_Identifiers;
}

int32_t GetSupportedMessagesCount()
{
    return s_SupportedMessagesCount;
}

// The index isn't checked: it must come from a numbered identifier and be below the list's size.
const MessageIdentifier& GetMessageIdentifierByIndex(int32_t index)
{
    return *(*s_Identifiers)[static_cast<size_t>(index)];
}

// The callbacks of one class, indexed by message number. Both arrays have the same length, which
// may be shorter than the number of messages; numbers past the end have no handler.
struct MessageHandler::ClassRow
{
    dynamic_array<MessageCallback> handlers { kMemPermanent };
    dynamic_array<const TypeRecord*> parameterTypes { kMemPermanent };  // null accepts any data
    MessageCallback defaultHandler = nullptr;
    CanHandleMessageCallback defaultQuery = nullptr;

    // Grows both arrays together and fills the new places with null; it never shrinks them.
    void GrowMessages(size_t count)
    {
        if (handlers.size() >= count)
            return;
        handlers.resize_initialized(count, nullptr);
        parameterTypes.resize_initialized(count, nullptr);
    }
    // Gives null for a message not yet numbered (negative index) and for one beyond this row, so
    // callers need no range check of their own.
    MessageCallback HandlerAt(int32_t messageIndex) const
    {
        const size_t index = static_cast<size_t>(messageIndex);
        return messageIndex >= 0 && index < handlers.size() ? handlers[index] : nullptr;
    }
};

MessageHandler::MessageHandler() : m_Rows(kMemPermanent), m_Bits(kMemPermanent) {}

MessageHandler::~MessageHandler()
{
    Cleanup();
}

// Must run before callbacks are registered, since registration needs the message numbers. The root
// class lets GrowRows make the rows of its whole hierarchy in one go.
void MessageHandler::PrepareMessageIdentifiers(const TypeRecord* rootClass)
{
    m_RootClass = rootClass;
    InitializeMessageIdentifiers();
}

// Makes rows up to the given one, or up to the end of the root's range if that is further: a root
// at index 2 with a descendantCount of 50 gives 52 rows even when row 5 is asked for. Rows are
// allocated one by one, so growing the table doesn't move existing ones, and no entry is null.
void MessageHandler::GrowRows(uint32_t row)
{
    uint32_t count = row + 1;
    if (m_RootClass != nullptr && m_RootClass->runtimeTypeIndex != kRuntimeTypeIndexUnassigned)
        count = std::max(count, m_RootClass->runtimeTypeIndex + m_RootClass->descendantCount);
    while (m_Rows.size() < count)
        m_Rows.push_back(NewObjectWithLabel<ClassRow>(kMemPermanent));
}

static bool IsRegisteredClass(const TypeRecord* classType)
{
    return classType != nullptr && classType->runtimeTypeIndex < kMaxRuntimeTypeCount;
}

// Registering the same class and message again replaces the earlier handler. A null
// handlerParameterType accepts any data.
void MessageHandler::RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message,
    MessageCallback handler, const TypeRecord* handlerParameterType)
{
    if (!IsRegisteredClass(classType) || message.messageIndex < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "The message %s cannot be registered before its class and the messages are numbered.",
            message.name);
        return;
    }
    GrowRows(classType->runtimeTypeIndex);
    ClassRow& row = *m_Rows[classType->runtimeTypeIndex];
    // The array needs one place more than the index: message 4 needs five.
    row.GrowMessages(static_cast<size_t>(message.messageIndex) + 1);
    row.handlers[message.messageIndex] = handler;
    row.parameterTypes[message.messageIndex] = handlerParameterType;
}

// Unlike a message callback, this returns without an error when the class isn't registered.
void MessageHandler::RegisterDefaultHandler(const TypeRecord* classType, MessageCallback handler, CanHandleMessageCallback query)
{
    if (!IsRegisteredClass(classType))
        return;
    GrowRows(classType->runtimeTypeIndex);
    ClassRow& row = *m_Rows[classType->runtimeTypeIndex];
    row.defaultHandler = handler;
    row.defaultQuery = query;
}

void MessageHandler::Initialize()
{
    // Before the list exists, Initialize still prepares the class rows, with no messages.
    static const dynamic_array<MessageIdentifier*> kNoIdentifiers;
    Initialize(s_Identifiers != nullptr ? *s_Identifiers : kNoIdentifiers);
}

void MessageHandler::InheritFromBaseClasses()
{
    for (uint32_t r = 0; r < m_Rows.size(); ++r)
    {
        const TypeRecord* classType = GetTypeByRuntimeTypeIndex(r);
        // Skips an index without a type, or whose type reports a different index.
        if (classType == nullptr || classType->runtimeTypeIndex != r)
            continue;
        ClassRow& row = *m_Rows[r];
        // Walks from the nearest base upwards and fills only empty places, so the closest
        // definition wins. If A handles messages 0 and 1 and its child B handles 1, a class
        // derived from B gets 1 from B and 0 from A. The result doesn't depend on the order of the
        // rows: a base filled earlier already holds its own closest handlers.
        for (const TypeRecord* base = classType->base; base != nullptr; base = base->base)
        {
            if (base->runtimeTypeIndex >= m_Rows.size())
                continue;
            const ClassRow& baseRow = *m_Rows[base->runtimeTypeIndex];
            row.GrowMessages(baseRow.handlers.size());
            for (size_t m = 0; m < baseRow.handlers.size(); ++m)
            {
                if (row.handlers[m] != nullptr)
                    continue;
                row.handlers[m] = baseRow.handlers[m];
                row.parameterTypes[m] = baseRow.parameterTypes[m];
            }
            // Handler and query are inherited as a pair, so a class with its own default handler
            // never gets a base's query.
            if (row.defaultHandler == nullptr)
            {
                row.defaultHandler = baseRow.defaultHandler;
                row.defaultQuery = baseRow.defaultQuery;
            }
        }
    }
}

// Decides one bit of the table. Without a handler of its own or an inherited one, a class counts
// only through its default handler, and only for messages marked kSendToScripts.
bool MessageHandler::RowHandles(uint32_t r, const MessageIdentifier& message) const
{
    const ClassRow& row = *m_Rows[r];
    if (row.HandlerAt(message.messageIndex) == nullptr)
        return row.defaultHandler != nullptr && (message.options & kSendToScripts) != 0;
    const TypeRecord* accepted = row.parameterTypes[message.messageIndex];
    // The types must be identical; a related type isn't enough. On a mismatch the bit stays clear,
    // so SendMessageToObject won't deliver the message to this class.
    if (accepted == nullptr || accepted == message.parameterType)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__,
        "The message: %s in the class with type index: %d uses a parameter type that is different from the message's parameter type: %s != %s.",
        message.name, static_cast<int32_t>(r), accepted->className, TypeNameOrNull(message.parameterType));
    return false;
}

void MessageHandler::Initialize(const dynamic_array<MessageIdentifier*>& identifiers)
{
    // Ensures at least one row, and the root's whole range, even when nothing was registered.
    GrowRows(0);
    // Must come before the bits are set, because RowHandles looks only at the class's own row and
    // relies on inherited handlers being there.
    InheritFromBaseClasses();
    m_ClassCount = static_cast<uint32_t>(m_Rows.size());
    m_MessageCount = static_cast<uint32_t>(identifiers.size());
    const size_t bitCount = static_cast<size_t>(m_ClassCount) * m_MessageCount;
    m_Bits.clear();
    // Rounds up to whole 32-bit words: 3 classes and 11 messages need 33 bits, so (33 + 31) / 32 =
    // 2 words. Clearing first makes every word start at zero on a repeated call.
    m_Bits.resize_initialized((bitCount + 31) / 32, 0u);
    for (uint32_t m = 0; m < m_MessageCount; ++m)
    {
        for (uint32_t r = 0; r < m_ClassCount; ++r)
        {
            if (!RowHandles(r, *identifiers[m]))
                continue;
            // Each message has a run of one bit per class. With 3 classes, class 1 and message 10
            // give bit 31, the last of word 0; class 2 gives bit 32, the first of word 1.
            // HasMessageCallback must use the same formula.
            const size_t bit = r + static_cast<size_t>(m) * m_ClassCount;
            m_Bits[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

// With both counts at zero HasMessageCallback answers false for everything, so the handler stays
// usable and can be filled again.
void MessageHandler::Cleanup()
{
    m_RootClass = nullptr;
    m_Bits.clear();
    for (ClassRow* row : m_Rows)
        DeleteObjectWithLabel(row, kMemPermanent);
    m_Rows.clear();
    m_ClassCount = 0;
    m_MessageCount = 0;
}

bool MessageHandler::HasMessageCallback(uint32_t classRow, int32_t messageIndex) const
{
    // The limits are the counts from the last Initialize, so a row added since then answers false
    // until it runs again.
    if (classRow >= m_ClassCount || messageIndex < 0 || static_cast<uint32_t>(messageIndex) >= m_MessageCount)
        return false;
    const size_t bit = classRow + static_cast<size_t>(messageIndex) * m_ClassCount;
    return (m_Bits[bit >> 5] & (1u << (bit & 31))) != 0;
}

// Looks neither at the bit table nor at parameter types, and gives the default handler any message
// without a handler. The caller is expected to ask HasMessageCallback first, as
// SendMessageToObject does.
void MessageHandler::HandleMessage(uint32_t classRow, void* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (classRow >= m_Rows.size())
        return;
    const ClassRow& row = *m_Rows[classRow];
    if (MessageCallback handler = row.HandlerAt(message.messageIndex))
        handler(receiver, message.messageIndex, data);
    else if (row.defaultHandler != nullptr)
        row.defaultHandler(receiver, message.messageIndex, data);
}

// Finer than the bit table: for script messages that only the default handler could take, the
// query asks this particular receiver. Without a query the answer is false, although the class's
// bit may be set.
bool MessageHandler::CanHandleMessage(uint32_t classRow, void* receiver, const MessageIdentifier& message)
{
    if (classRow >= m_Rows.size())
        return false;
    const ClassRow& row = *m_Rows[classRow];
    if (row.HandlerAt(message.messageIndex) != nullptr)
        return true;
    if (row.defaultHandler == nullptr || row.defaultQuery == nullptr || (message.options & kSendToScripts) == 0)
        return false;
    MessageData empty;
    return row.defaultQuery(receiver, message.messageIndex, empty);
}

// Only valid between creation and destruction of the handler; GetMessageHandlerPtr gives null
// outside that time.
MessageHandler& GetMessageHandler()
{
    return *s_MessageHandler;
}

MessageHandler* GetMessageHandlerPtr()
{
    return s_MessageHandler;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = GetMessageHandler();
    const uint32_t row = object.GetRuntimeTypeIndex();
    if (handler.HasMessageCallback(row, message.messageIndex))
        handler.HandleMessage(row, &object, message, data);
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    // The ids are collected before anything is sent, because handlers can create or destroy
    // objects while the loop runs.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&GameObject::s_TypeRecord, ids, false);
    for (InstanceID id : ids)
    {
        // Each id is resolved only when its turn comes; an object destroyed by an earlier handler
        // then gives null and is skipped. The type check protects the cast below.
        Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
        if (object == nullptr || !object->IsDerivedFrom(&GameObject::s_TypeRecord))
            continue;
        GameObject& gameObject = static_cast<GameObject&>(*object);
        // The active state is also read at this moment, so an object that an earlier handler
        // switched off gets no message.
        if (gameObject.IsActive())
            gameObject.SendMessageAny(message, data);
    }
}
