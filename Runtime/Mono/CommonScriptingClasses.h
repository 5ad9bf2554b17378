#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Class-library handles the engine needs everywhere, filled at every domain set-up; null where
// the look-up failed. Namespace "System" unless noted.
struct CommonScriptingClasses
{
    ScriptingImagePtr coreModuleImage;      // image of the managed VorelEngine.Object class
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;          // System.Collections
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute; // System.Runtime.CompilerServices
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;            // System.Collections
    ScriptingClassPtr arrayList;            // System.Collections
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;          // System.Collections
    ScriptingClassPtr iList;                // System.Collections
    ScriptingClassPtr sByte;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr floatClass;
    ScriptingClassPtr floatArray;           // one-dimensional arrays of Single
    ScriptingClassPtr doubleClass;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorGetCurrent;
    ScriptingMethodPtr iDisposableDispose;
};
