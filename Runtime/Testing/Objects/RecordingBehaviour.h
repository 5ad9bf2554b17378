#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"

class GameObject;

// A behaviour of tests that joins the three global behaviour managers under its execution
// order and writes "<label>:add", "<label>:remove", "<label>:update", "<label>:fixed" and
// "<label>:late" into one shared journal. onUpdate runs after the journal entry of Update.
class RecordingBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(RecordingBehaviour, Behaviour)
public:
    explicit RecordingBehaviour(MemLabelId label);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    bool IsInAnyList() const { return m_UpdateNode.IsInList() || m_FixedNode.IsInList() || m_LateNode.IsInList(); }

    std::string m_Label;
    int32_t m_ExecutionOrder = 0;
    std::function<void(RecordingBehaviour&)> onUpdate;

    static std::vector<std::string>& Journal();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ListNode m_UpdateNode;
    ListNode m_FixedNode;
    ListNode m_LateNode;
};

// A new behaviour on gameObject, labelled, under executionOrder.
RecordingBehaviour* AddRecordingBehaviour(GameObject& gameObject, const char* label, int32_t executionOrder = 0);
