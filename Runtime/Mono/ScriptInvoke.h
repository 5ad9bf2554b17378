#pragma once

#include <cstdint>

class MonoBehaviour;
class Object;

// Invoke, CancelInvoke and IsInvoking of script components: pending calls of a parameterless
// script method by name, held by the delayed-call manager and keyed by the behaviour's id.
// Main thread only.

// Calls the method after delay seconds, then every repeatRate seconds when that is positive.
void ScheduleScriptInvoke(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate);
// The delayed-call callback: runs the named method while the behaviour has its instance.
int32_t ScriptInvokeCallback(Object* object, void* name);
// Cancels the pending calls of that method name only.
void CancelScriptInvoke(MonoBehaviour& behaviour, const char* name);
void CancelAllScriptInvokes(MonoBehaviour& behaviour);
bool IsScriptInvokePending(const MonoBehaviour& behaviour, const char* name);
bool IsAnyScriptInvokePending(const MonoBehaviour& behaviour);
