#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The root of the stand-in's objects. References are shared pointers (retain is a copy, release
// a reset); every object counts itself while alive, in the census of the device that made it
// and in the process's, so tests can see that nothing a device made outlives it.
class MTLObject
{
public:
    // A null census: the object counts only in the process's census.
    explicit MTLObject(std::shared_ptr<std::atomic<int64_t>> census = nullptr);
    virtual ~MTLObject();

    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;

    const std::string& Label() const { return m_Label; }
    void SetLabel(std::string label) { m_Label = std::move(label); }

    static int64_t ProcessLiveObjectCount();

protected:
    // The census the object counts in, for objects it makes in turn.
    const std::shared_ptr<std::atomic<int64_t>>& Census() const { return m_Census; }

private:
    std::shared_ptr<std::atomic<int64_t>> m_Census;
    std::string m_Label;
};
