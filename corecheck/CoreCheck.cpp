/*
 * Checks a core from the command line. Run gets a core object from the creator and registers the
 * core from the program folder only when creation failed without a refusal reason; it unregisters
 * again after releasing the object. Check reads the core version, loads the device database, sets
 * water as the medium and calculates one device, writing each step to m_out. The first failing
 * call ends the check with CallFailed, a device error gives DeviceInvalid, and success gives
 * Calculated.
 */
#include "CoreCheck.h"

#include <memory>
#include <utility>

#include "CoreTexts.h"
#include "NumberFormatting.h"

namespace {

// Water at 20 degrees Celsius and 1 bar gauge, as the calibration medium.
const std::pair<const char*, Variant> kWater[] = {
    {"IsLiquid", Variant::FromBool(VARIANT_TRUE)},
    {"rho", Variant::FromDouble(0.9982)},
    {"eta", Variant::FromDouble(1.002)},
    {"p", Variant::FromDouble(2.013)},
    {"T", Variant::FromDouble(293.15)},
    {"Qmax", Variant::FromDouble(1000.0)},
    {"WantErrors", Variant::FromBool(VARIANT_TRUE)},
};

QString HexCode(HRESULT hr)
{
    // The HRESULT is shown as eight zero-padded hex digits, so E_FAIL prints as 0x80004005.
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

} // namespace

CCoreCheck::Outcome CCoreCheck::Run(const QString& programFolder, int deviceId)
{
    std::unique_ptr<IOstrel32_CoreBase> core = m_creator.Create();
    // A running core that refuses the object (it serves as many as it may): registering it
    // again would stop it, and every other client's objects with it.
    if (!core && !m_creator.RefusalReason().isEmpty()) {
        m_out << "The core refuses the object: " << m_creator.RefusalReason() << "\n";
        m_out.flush();
        return NoCore;
    }
    // Set only when this run registered the core, so only that registration is undone afterwards.
    bool registered = false;
    if (!core) {
        m_out << "The core is not registered; registering it from " << programFolder << "\n";
        // RegisterCore's result is not checked; the second Create alone decides whether there is a
        // core.
        m_creator.RegisterCore(programFolder);
        registered = true;
        core = m_creator.Create();
    }
    // NoCore also covers a Create that fails even after registering.
    Outcome outcome = NoCore;
    if (core)
        outcome = Check(*core, deviceId);
    else
        m_out << "No core object: " << m_creator.LastError() << "\n";
    // The object goes before the registration does.
    core.reset();
    if (registered)
        m_creator.UnregisterCore(programFolder);
    m_out.flush();
    return outcome;
}

bool CCoreCheck::Succeeded(HRESULT hr, const char* operation)
{
    if (SUCCEEDED(hr))
        return true;
    // Transport failures get a note, so a core that does not answer can be told apart from one
    // that refuses the call.
    m_out << operation << " failed: " << HexCode(hr) << (IsTransportFailure(hr) ? " (the core does not answer)" : "")
          << "\n";
    return false;
}

CCoreCheck::Outcome CCoreCheck::Check(IOstrel32_CoreBase& core, int deviceId)
{
    Variant var;
    if (!Succeeded(core.GetResultVariable(0, QStringLiteral("Version"), var), "GetResultVariable Version"))
        return CallFailed;
    // The version is trimmed and one trailing ";" is dropped before it is printed.
    QString version = var.bstr().trimmed();
    if (version.endsWith(u';'))
        version.chop(1);
    m_out << "Core: " << version << "\n";
    var = Variant();
    // UpdateDatabase loads the device tables, which DbVersion and the calculation below rely on.
    if (!Succeeded(core.UpdateDatabase(var), "UpdateDatabase"))
        return CallFailed;
    var = Variant();
    if (!Succeeded(core.GetResultVariable(0, QStringLiteral("DbVersion"), var), "GetResultVariable DbVersion"))
        return CallFailed;
    m_out << "Device database: " << var.bstr() << "\n";

    var = Variant();
    if (!Succeeded(core.ClearResults(var), "ClearResults"))
        return CallFailed;
    for (const auto& [name, value] : kWater) {
        var = value;
        if (!Succeeded(core.SetInputVariable(QString::fromLatin1(name), var), "SetInputVariable"))
            return CallFailed;
    }
    var = Variant();
    // Because of short-circuit evaluation, CalculateSingleDevice runs only after InitCalculation
    // succeeds.
    if (!Succeeded(core.InitCalculation(var), "InitCalculation") ||
        !Succeeded(core.CalculateSingleDevice(deviceId, 0, var), "CalculateSingleDevice"))
        return CallFailed;

    // Separate variants keep each of the three results for the output below.
    Variant vNumber, flow, error;
    if (!Succeeded(core.GetResultVariable(0, QStringLiteral("DeviceName"), vNumber), "GetResultVariable DeviceName") ||
        !Succeeded(core.GetResultVariable(0, QStringLiteral("MaxMaxFlow"), flow), "GetResultVariable MaxMaxFlow") ||
        !Succeeded(core.GetResultVariable(0, QStringLiteral("ErrorCode"), error), "GetResultVariable ErrorCode"))
        return CallFailed;
    m_out << "Water at 20 \u00B0C through device " << deviceId;
    if (!vNumber.bstr().isEmpty())
        m_out << " (" << vNumber.bstr() << ")";
    m_out << ": ";
    // A non-zero ErrorCode is printed with its English text and ends the check as DeviceInvalid,
    // without printing a flow.
    if (error.i4() != 0) {
        m_out << "error " << error.i4() << ", " << GetCoreErrorText(error.i4(), QStringLiteral("en")) << "\n";
        return DeviceInvalid;
    }
    // The full-scale flow is printed with "." as the decimal mark.
    m_out << "full scale " << FormatDouble(flow.r8(), '.') << " kg/h\n";
    return Calculated;
}
