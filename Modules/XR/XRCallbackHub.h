#pragma once

#include "Runtime/Callbacks/CallbackArray.h"

// Hooks XR work into the player loop: nine callback lists, each run by one step or frame hook.
// Made once by its holder at start-up (order -100), before any XR listener joins; main thread.
class XRCallbackHub
{
public:
    enum List
    {
        kEarlyUpdate = 0,          // "Initialization/XREarlyUpdate", first
        kEarlyUpdateSecond = 1,    // "Initialization/XREarlyUpdate", second
        kUpdate = 2,               // "EarlyUpdate/XRUpdate"
        kFixedUpdate = 3,          // "FixedUpdate/XRFixedUpdate"
        kFrameStarted = 4,         // frame-start hook, after list 8
        kFrameComplete = 5,        // frame-complete hook
        kFramePostPresent = 6,     // the further frame hook
        kFrameStartedOnDevice = 8, // frame-start hook, first, holding the real device when rendering is threaded
        kListCount = 9,
    };

    // Installs the steps and frame hooks and joins the pause list.
    XRCallbackHub();
    ~XRCallbackHub();

    // Lists 0-6 and 8; their callbacks take no value.
    CallbackArray<>& GetList(List list) { return m_Lists[list]; }
    // List 7: run by the player's pause handling with the pause flag.
    CallbackArray<bool>& GetPauseList() { return m_PauseList; }

    void InvokeFrameStarted();

private:
    CallbackArray<> m_Lists[kListCount];  // entry 7 unused: the pause list has its own type
    CallbackArray<bool> m_PauseList;
};

// The hub, made on first use.
XRCallbackHub& GetXRCallbackHub();
