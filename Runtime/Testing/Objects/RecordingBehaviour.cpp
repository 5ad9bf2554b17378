/*
 * Lets a test observe when a behaviour joins, is updated by and leaves the update, fixed and late
 * managers. The type is registered through a static object, and its factory is what
 * Object::Produce relies on in AddRecordingBehaviour. That function fills in the label and order
 * and then attaches the behaviour to its game object. From then on each callback appends one entry
 * to a journal shared by all instances, so the order of entries shows the order of calls across
 * behaviours.
 */
#include "Runtime/Testing/Objects/RecordingBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

TypeRecord RecordingBehaviour::s_TypeRecord {};

namespace
{
Object* ProduceRecordingBehaviour(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<RecordingBehaviour>(label, label);
}

void RegisterRecordingBehaviourType()
{
    RegisterTestType(&RecordingBehaviour::s_TypeRecord, "RecordingBehaviour", 990801, &Behaviour::s_TypeRecord, ProduceRecordingBehaviour);
}
const TestTypesAtStartUp s_RecordingBehaviourType(RegisterRecordingBehaviourType);
}

RecordingBehaviour::RecordingBehaviour(MemLabelId label)
    : Behaviour(label)
    , m_UpdateNode(this)
    , m_FixedNode(this)
    , m_LateNode(this)
{
}

std::vector<std::string>& RecordingBehaviour::Journal()
{
    // Built on first use and kept until the process ends, so entries from one test remain for the
    // next unless the journal is cleared.
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void RecordingBehaviour::AddToManager()
{
    Journal().push_back(m_Label + ":add");
    // Each manager gets a node of its own, since a list node can be linked into only one list at a
    // time. The order is passed on here, when joining.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, m_ExecutionOrder);
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, m_ExecutionOrder);
    GetLateBehaviourManager().AddBehaviour(m_LateNode, m_ExecutionOrder);
}

void RecordingBehaviour::RemoveFromManager()
{
    Journal().push_back(m_Label + ":remove");
    // Must undo all three additions of AddToManager, or a manager would still reach this behaviour
    // through the node left behind.
    m_UpdateNode.RemoveFromList();
    m_FixedNode.RemoveFromList();
    m_LateNode.RemoveFromList();
}

void RecordingBehaviour::Update()
{
    Journal().push_back(m_Label + ":update");
    // A copy, so that the hook may replace itself.
    const std::function<void(RecordingBehaviour&)> hook = onUpdate;
    // Calling an empty std::function would throw, and a behaviour without a hook is the normal
    // case.
    if (hook)
        hook(*this);
}

void RecordingBehaviour::FixedUpdate()
{
    Journal().push_back(m_Label + ":fixed");
}

void RecordingBehaviour::LateUpdate()
{
    Journal().push_back(m_Label + ":late");
}

RecordingBehaviour* AddRecordingBehaviour(GameObject& gameObject, const char* label, int32_t executionOrder)
{
    // The label and order must be in place before the behaviour joins its managers.
    RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(Object::Produce(&RecordingBehaviour::s_TypeRecord, &RecordingBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // When production fails, the game object has not been touched yet.
    if (behaviour == nullptr)
        return nullptr;
    behaviour->m_Label = label;
    behaviour->m_ExecutionOrder = executionOrder;
    gameObject.AddComponentInternal(behaviour);
    return behaviour;
}
