#include "Platform/ManagedRuntime/ClassLibrary/Action.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

ORVANE_CLASS(System::Action, "System", "Action", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Action::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Action1<OrvaneGenericParameter<0>>, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

using Action2Definition = System::Action2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>;

ORVANE_CLASS(Action2Definition, "System", "Action`2", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

using Action3Definition = System::Action3<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>, OrvaneGenericParameter<2>>;

ORVANE_CLASS(Action3Definition, "System", "Action`3", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

// The instances several engine API classes share.
ORVANE_CLASS(System::Action1<bool>, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, bool);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Action1<bool>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Action1<OrvaneString*>, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, OrvaneString*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Action1<OrvaneString*>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

using CompletedAction = System::Action3<bool, bool, int32_t>;

ORVANE_CLASS(CompletedAction, "System", "Action`3", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(Action3Definition, bool, bool, int32_t);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &CompletedAction::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Func<OrvaneGenericParameter<0>>, "System", "Func`1", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

using Func2Definition = System::Func2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>;

ORVANE_CLASS(Func2Definition, "System", "Func`2", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

using Func3Definition = System::Func3<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>, OrvaneGenericParameter<2>>;

ORVANE_CLASS(Func3Definition, "System", "Func`3", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

ORVANE_CLASS(System::Func<bool>, "System", "Func`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Func<OrvaneGenericParameter<0>>, bool);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Func<bool>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}
