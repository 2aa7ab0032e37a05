#pragma once
// The 15 operations of the core object as they appear on the bus: name, input arguments in
// their order and the call on the calculation object. The interface description and the
// object adaptor are both built from this one table.

#include <QString>
#include <QVariantList>
#include <vector>

#include "HResult.h"
#include "Variant.h"

class COstrel32_CoreBase;

struct CoreOperationArgument
{
    const char* name;
    const char* signature; // D-Bus type
};

struct CoreOperation
{
    const char* name;
    // Without the var, which always follows them.
    std::vector<CoreOperationArgument> arguments;
    // The arguments have been checked against the signature already.
    HRESULT (*invoke)(COstrel32_CoreBase& object, const QVariantList& arguments, Variant* var);

    // The message signature of a call: the arguments, then the var.
    QString CallSignature() const;
};

// In interface order.
const std::vector<CoreOperation>& CoreOperations();
// nullptr for a name the interface does not have.
const CoreOperation* FindCoreOperation(const QString& name);
