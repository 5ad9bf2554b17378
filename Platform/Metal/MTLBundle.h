#pragma once

#include <memory>
#include <string>

#include "Platform/Metal/MTLObject.h"

// A class object of the framework: what descriptors are made from (`new`).
class MTLClass
{
public:
    explicit MTLClass(std::string name) : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }
    // A new, empty descriptor of the class.
    std::shared_ptr<MTLObject> New() const;

private:
    std::string m_Name;
};

// The loaded Metal framework bundle: finds the framework's descriptor classes by name.
class MTLBundle
{
public:
    static MTLBundle& MetalFramework();

    // The class, or null for a name the framework does not define or a class a test removed.
    const MTLClass* ClassNamed(const std::string& name) const;
    // Stands in for an older framework without the class; an empty name brings every class back.
    void SetMissingClass(std::string name) { m_MissingClass = std::move(name); }

private:
    std::string m_MissingClass;
};
