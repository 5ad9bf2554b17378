#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

LoadedObjectAwakeQueue::LoadedObjectAwakeQueue(MemLabelId label)
    : m_Label(label)
{
    for (dynamic_array<AwakeQueueItem>*& queue : m_Queues)
        queue = NewObjectWithLabel<dynamic_array<AwakeQueueItem>>(label, label);
}

uint32_t LoadedObjectAwakeQueue::GetQueueIndex(const TypeRecord* type)
{
    if (type->IsDerivedFrom(&Transform::s_TypeRecord))
        return 2;
    if (type == &MonoBehaviour::s_TypeRecord)
        return kScriptQueue;
    if (type == &GameObject::s_TypeRecord)
        return 1;
    if (type == &Animator::s_TypeRecord)
        return 15;
    if (type == &Rigidbody::s_TypeRecord)
        return 11;
    if (type == &UI::Canvas::s_TypeRecord)
        return 8;
    if (type->IsDerivedFrom(&Component::s_TypeRecord))
        return 14;
    if (type->IsDerivedFrom(&GameManager::s_TypeRecord))
        return 0;
    if (type == &Material::s_TypeRecord)
        return 5;
    if (type == &Shader::s_TypeRecord)
        return 4;
    if (type->IsDerivedFrom(&Texture::s_TypeRecord))
        return 3;
    return 7;
}

void LoadedObjectAwakeQueue::Reserve(uint32_t count)
{
    for (uint32_t i = 1; i < kQueueCount; ++i)
        m_Queues[i]->reserve(count);
}

void LoadedObjectAwakeQueue::Add(Object& object)
{
    const TypeRecord* type = object.GetTypeRecord();
    m_Queues[GetQueueIndex(type)]->push_back({ &object, object.GetInstanceID(), type });
}

void LoadedObjectAwakeQueue::AwakeFromLoad(int32_t mode)
{
    // Script components share execution order 0 until scripts carry their own; ties go to the
    // larger instance id first.
    dynamic_array<AwakeQueueItem>& scripts = *m_Queues[kScriptQueue];
    std::stable_sort(scripts.begin(), scripts.end(), [](const AwakeQueueItem& a, const AwakeQueueItem& b) { return a.instanceID > b.instanceID; });

    for (dynamic_array<AwakeQueueItem>* queue : m_Queues)
    {
        for (const AwakeQueueItem& item : *queue)
        {
            Object* object = Object::IDToPointerThreadSafe(item.instanceID, kIDToPointerNoLoad);
            if (object == item.object)
                object->AwakeFromLoad(mode);
        }
    }
}

LoadedObjectAwakeQueue::~LoadedObjectAwakeQueue()
{
    for (dynamic_array<AwakeQueueItem>* queue : m_Queues)
        DeleteObjectWithLabel(queue, m_Label);
}

void LoadedObjectAwakeQueue::Clear()
{
    for (dynamic_array<AwakeQueueItem>* queue : m_Queues)
        queue->clear_dealloc();
}
