#pragma once

// Registers the internal calls through which the finalizers of the managed VorelEngine.Coroutine
// and VorelEngine.AsyncOperation hand their native records back: "VorelEngine.Coroutine::ReleaseCoroutine"
// and "VorelEngine.AsyncOperation::InternalDestroy". Both run on the finalizer thread.
void RegisterYieldInstructionBindings();
