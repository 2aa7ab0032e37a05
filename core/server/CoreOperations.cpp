/*
 * Holds the operation table in a function-local static vector. Each entry pairs a bus method name
 * and its typed input arguments with a function that unpacks the argument list and calls the
 * matching member of the calculation object. CoreOperations returns the table in order.
 * FindCoreOperation looks entries up by name through a hash built once over the table.
 * CallSignature derives an entry's message signature.
 */
#include "CoreOperations.h"

#include <QHash>

#include "CoreBusContract.h"
#include "Ostrel32_CoreBase.h"

namespace {

// Index and type are taken on trust: the caller has matched the message signature, so the index is
// within the list and the value is a string.
QString Text(const QVariantList& arguments, int index)
{
    return arguments.at(index).toString();
}

int Integer(const QVariantList& arguments, int index)
{
    return arguments.at(index).toInt();
}

const std::vector<CoreOperation>& Table()
{
    using Object = COstrel32_CoreBase;
    using Arguments = QVariantList;
    // The table is built on first use and never changed afterwards, so the addresses of its
    // entries stay valid for the program's lifetime.
    static const std::vector<CoreOperation> table = {
        {"SetInputVariable", {{"szVar", "s"}},
         [](Object& o, const Arguments& a, Variant* v) { return o.SetInputVariable(Text(a, 0), v); }},
        {"GetResultVariable", {{"iIdx", "i"}, {"szVar", "s"}},
         [](Object& o, const Arguments& a, Variant* v) { return o.GetResultVariable(Integer(a, 0), Text(a, 1), v); }},
        {"UpdateDatabase", {}, [](Object& o, const Arguments&, Variant* v) { return o.UpdateDatabase(v); }},
        {"CalculateRaw", {}, [](Object& o, const Arguments&, Variant* v) { return o.CalculateRaw(v); }},
        {"ConvertToCustom", {}, [](Object& o, const Arguments&, Variant* v) { return o.ConvertToCustom(v); }},
        {"RoundResults", {}, [](Object& o, const Arguments&, Variant* v) { return o.RoundResults(v); }},
        {"GetActiveCalculationsCount", {},
         [](Object& o, const Arguments&, Variant* v) { return o.GetActiveCalculationsCount(v); }},
        {"ClearResults", {}, [](Object& o, const Arguments&, Variant* v) { return o.ClearResults(v); }},
        {"GetDatabaseStatus", {}, [](Object& o, const Arguments&, Variant* v) { return o.GetDatabaseStatus(v); }},
        {"ApplyMaxDeviation", {}, [](Object& o, const Arguments&, Variant* v) { return o.ApplyMaxDeviation(v); }},
        {"InitCalculation", {}, [](Object& o, const Arguments&, Variant* v) { return o.InitCalculation(v); }},
        {"CalculateSingleFlow", {{"iDeviceId", "i"}, {"flow", "d"}},
         [](Object& o, const Arguments& a, Variant* v) {
             return o.CalculateSingleFlow(Integer(a, 0), a.at(1).toDouble(), v);
         }},
        {"CalculateSingleDevice", {{"iDeviceId", "i"}, {"append", "n"}},
         [](Object& o, const Arguments& a, Variant* v) {
             // Signature "n" is a 16-bit integer, hence value<short> rather than toInt.
             return o.CalculateSingleDevice(Integer(a, 0), a.at(1).value<short>(), v);
         }},
        {"FilterResults", {{"szFilterType", "s"}},
         [](Object& o, const Arguments& a, Variant* v) { return o.FilterResults(Text(a, 0), v); }},
        {"PerformCalculation", {{"szCalculationType", "s"}},
         [](Object& o, const Arguments& a, Variant* v) { return o.PerformCalculation(Text(a, 0), v); }},
    };
    return table;
}

} // namespace

// Concatenates the argument types and then the var type. For CalculateSingleFlow that is "i", then
// "d", then the var's signature.
QString CoreOperation::CallSignature() const
{
    QString signature;
    for (const CoreOperationArgument& argument : arguments)
        signature += QLatin1String(argument.signature);
    return signature + QLatin1String(CoreBus::VarSignature);
}

const std::vector<CoreOperation>& CoreOperations()
{
    return Table();
}

const CoreOperation* FindCoreOperation(const QString& name)
{
    // Initialized once, thread-safely under the language rules for function-local statics. It
    // stores pointers into the static table rather than copies.
    static const QHash<QString, const CoreOperation*> byName = [] {
        QHash<QString, const CoreOperation*> map;
        for (const CoreOperation& operation : Table())
            map.insert(QString::fromLatin1(operation.name), &operation);
        return map;
    }();
    // The lookup is case-sensitive, and a name not in the table yields nullptr.
    return byName.value(name, nullptr);
}
