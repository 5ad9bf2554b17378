#pragma once

#include <cstdint>

class RenderNodeQueue;
struct AsyncGPUReadbackRequest;
struct ScriptingGCHandle;
class RenderingCommandBuffer;
class RenderingCommandBufferState;
struct ShaderPassContext;

// Replays a command buffer's stream on the current device. Every problem is logged and the next
// command runs, except an unknown kind or a record that runs past the stream's end, which end the
// replay; the device state is restored either way. Rendering thread only.
class CommandBufferExecutor
{
public:
    enum : uint32_t
    {
        kExecuteKeepState = 1,   // leave targets, matrices, scissor, depth bias and the context flag as the commands left them
    };

    // Runs the stream with a prepared state. An empty stream touches nothing. An execution queue
    // other than the graphics queue accepts only compute, copy, plug-in and fence commands; others
    // still run and are reported once.
    static void Execute(RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderNodeQueue* queue, RenderingCommandBufferState& state,
        uint32_t options, int32_t executionQueue);
    // Prepare, Execute with no options, release. Draw entries need nodes: without a queue they
    // get a queue of their own for this call.
    static void ExecuteOnce(RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderNodeQueue* queue, int32_t executionQueue);
};

// Hands a read-back command's managed callback its request (null when none could be made); the
// managed rendering bindings install it. Without one the callbacks are not called.
typedef void (*CommandBufferReadbackInvoker)(const ScriptingGCHandle& callback, AsyncGPUReadbackRequest* request);
void SetCommandBufferReadbackInvoker(CommandBufferReadbackInvoker invoker);
