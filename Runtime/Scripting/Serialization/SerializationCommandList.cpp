/*
 * Walks a flat array of commands, calling each command's callback with a context that holds the
 * data, the serializer and the running cursor. The commands of a nested class or class element sit
 * inline after the command that owns them, so the owner takes them off the cursor and runs them
 * over another context. Array commands hand the array to their element callback through a holder
 * on the stack. RunCursor sets cursor and transfer before the first callback, so a nested context
 * may start with both null.
 */
#include "Runtime/Scripting/Serialization/SerializationCommandList.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"

namespace
{
void RunCursor(SerializationCommandCursor& cursor, void* transfer, ScriptingTransferContext& context)
{
    context.cursor = &cursor;
    context.transfer = transfer;
    while (cursor.next != cursor.end)
    {
        const SerializationCommand* command = cursor.next;
        // Advance before the call: a callback that owns a sub-list moves next further, and
        // advancing afterwards would undo that or run the sub-list twice.
        cursor.next = command + 1;
        cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.next);
        command->callback(*command, context);
    }
}
}

ScriptingTransferContext GetNestedContext(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    if (command.isValueType)
    {
        if (context.data == nullptr)
            return { 0, CreateScriptingObject(command.fieldClass), command.fieldClass, static_cast<int32_t>(kScriptingObjectHeaderSize), nullptr, nullptr, nullptr };
        int32_t offset = static_cast<int32_t>(command.fieldOffset);
        // Both offsets count the object header, so one header is taken off. With a 16-byte header,
        // a struct at 24 holding a field at offset 24 gives 24 + 24 - 16 = 32.
        if (!context.isObject)
            offset += context.embeddedOffset - static_cast<int32_t>(kScriptingObjectHeaderSize);
        return { 0, context.data, command.fieldClass, offset, nullptr, nullptr, nullptr };
    }
    return GetOrCreateFieldObject(command, context, true);
}

void RunSerializationCommandRange(const SerializationCommand* first, uint32_t count, void* transfer, ScriptingTransferContext& context)
{
    SerializationCommandCursor cursor { first, first, first + count, count, count };
    RunCursor(cursor, transfer, context);
}

void RunSerializationCommands(const SerializationCommandList& list, void* transfer, ScriptingTransferContext& context)
{
    RunSerializationCommandRange(list.commands.data(), static_cast<uint32_t>(list.commands.size()), transfer, context);
}

const SerializationCommand* TakeNestedCommands(const SerializationCommand& command, ScriptingTransferContext& context)
{
    SerializationCommandCursor& cursor = *context.cursor;
    const SerializationCommand* first = cursor.next;
    uint32_t count = command.nestedCommandCount;
    // Keeps next from passing end, which the != test in RunCursor would miss. With a count of 2
    // and B, C, D left, B is returned and next becomes D.
    if (count > static_cast<uint32_t>(cursor.end - first))
        count = static_cast<uint32_t>(cursor.end - first);
    cursor.next = first + count;
    cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.next);
    return first;
}

void RunNestedClassCommand(const SerializationCommand& command, ScriptingTransferContext& context)
{
    const SerializationCommand* first = TakeNestedCommands(command, context);
    ScriptingTransferContext nested = GetNestedContext(command, context);
    RunSerializationCommandRange(first, command.nestedCommandCount, context.transfer, nested);
}

void RunArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayFieldAccess access;
    access.Init(context, command);
    ScriptingArrayHolder holder { nullptr, -1 };
    if (context.data != nullptr)
        holder = access.GetArray();
    // The copy still points at the same cursor, so a sub-list taken by the element callback is
    // also skipped by the outer run.
    ScriptingTransferContext elementContext = context;
    elementContext.arrayHolder = &holder;
    command.elementCallback(command, elementContext);
    if (holder.length != -1 && context.data != nullptr)
        access.SetArray(holder);
}

void RunWriteArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder holder { nullptr, 0 };
    if (context.data != nullptr)
    {
        ScriptingArrayFieldAccess access;
        access.Init(context, command);
        holder = access.GetArray();
        if (holder.array == nullptr || holder.length < 0)
            holder = { nullptr, 0 };
    }
    ScriptingTransferContext elementContext = context;
    elementContext.arrayHolder = &holder;
    command.elementCallback(command, elementContext);
}

void RunClassElementCommands(const SerializationCommand& command, ScriptingTransferContext& context, int32_t count)
{
    // Taken before the early return; otherwise, with no array, the outer run would apply the
    // element's commands to the object holding the array.
    const SerializationCommand* first = TakeNestedCommands(command, context);
    ScriptingArrayHolder* holder = context.arrayHolder;
    if (holder == nullptr || holder->array == nullptr || count <= 0)
        return;
    if (count > holder->length)
        count = holder->length;
    ScriptingArrayElementIterator iterator;
    iterator.Init(*holder, command.valueClass, first, command.nestedCommandCount, context.transfer);
    for (int32_t i = 0; i < count; ++i)
        RunCursor(iterator.subCursor, context.transfer, iterator.Next());
}
