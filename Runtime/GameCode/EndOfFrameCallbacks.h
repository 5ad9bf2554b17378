#pragma once

// Work deferred to the end of a frame, such as releasing cached device objects once no command
// of the frame can use them any more. Any thread may enqueue; the trigger runs on the main
// thread once per frame.

// A callback object; its owner decides what it releases and when the object itself goes.
class EndOfFrameCallback
{
public:
    virtual void Invoke() = 0;

protected:
    ~EndOfFrameCallback() = default;
};

// Queues the callback for the end of the current frame, or of the next one with nextFrame set.
// Lock-free.
void EnqueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame);
// Runs the current frame's callbacks, including those they queue for the current frame, then
// makes the next frame's queue current.
void TriggerEndOfFrameCallbacks();
