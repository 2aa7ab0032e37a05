#pragma once
// Automation objects of other programs, created by their ProgID and called by dispatch id.
// A program that offers such an object registers a factory under its ProgID; creating an
// object of a ProgID nobody registered fails as on a machine without that program.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "HResult.h"
#include "Variant.h"

using DISPID = LONG;

class IDispatchObject
{
public:
    virtual ~IDispatchObject() = default;
    // Calls the method; result may be null. A failure gives its HRESULT and a description
    // for the user.
    virtual HRESULT Invoke(DISPID dispid, const std::vector<Variant>& arguments, Variant* result,
                           QString* errorDescription) = 0;
};

// Makes an object, or none with a description why.
using AutomationFactory = std::function<std::unique_ptr<IDispatchObject>(QString* error)>;

void RegisterAutomationClass(const QString& progId, AutomationFactory factory);
void UnregisterAutomationClass(const QString& progId);
std::unique_ptr<IDispatchObject> CreateAutomationObject(const QString& progId, QString* error = nullptr);
