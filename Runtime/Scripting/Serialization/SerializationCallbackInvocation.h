#pragma once

#include <cstdint>

struct SerializationCommand;
struct ScriptingTransferContext;

// TransferFlags bit: serializers call no OnBeforeSerialize or OnAfterDeserialize method.
enum : uint32_t { kTransferNoSerializationCallbacks = 0x80 };

// Runs the OnBeforeSerialize or OnAfterDeserialize method of a serialization-callback command on
// the context's object, or on its struct in place. A managed exception is logged against the
// object and the transfer goes on. Nothing runs without data or method.
void InvokeSerializationCallback(const SerializationCommand& command, const ScriptingTransferContext& context);
