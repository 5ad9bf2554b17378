/*
 * Keeps the default reflection in one object shared by the whole process and passes a new texture
 * on to managed code. Both values are stored before the scripting check, so the getters are right
 * even without scripting.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

void ReflectionProbes::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultReflectionTexture = texture;
    m_DefaultReflectionIntensity = intensity;
    // Without scripting nobody listens.
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    // An ID that resolves to no object still makes the call, with null as argument.
    Object* textureObject = PPtr<Object>(texture);
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreReflectionProbeCallSetDefaultReflection));
    invocation.arguments.AddObject(textureObject != nullptr ? GetOrCreateScriptingWrapper(textureObject) : nullptr);
    InvokeScriptingTableMethod(invocation, nullptr);
}

ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes probes;
    return probes;
}
