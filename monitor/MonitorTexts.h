#pragma once
// The monitor's fixed texts. The monitor speaks English; only the number message of the
// value fields is a German string of the built-in table.

#include <QString>

#include "HResult.h"

namespace MonitorTexts {

inline const QString kTitle = QStringLiteral("Ostrel32_Monitor");
inline const QString kCriticalError = QStringLiteral("Critical Error");
inline const QString kNoBus = QStringLiteral("Cannot initialize COM");
inline const QString kNoIcon = QStringLiteral("Unable to get icon.");
inline const QString kNoCoreObject = QStringLiteral("Cannot initialize COM-Interface (IID_IOstrel32_CoreBase)");
// Follows kNoCoreObject: how the core gets registered (%1: the program folder).
inline const QString kRegisterCore = QStringLiteral(
    "The calculation core is not registered for this user.\nRegister it with\n\n    \"%1Ostrel32_Core\" -RegServer\n\n"
    "and start the monitor again.");
inline const QString kInitialUpdateError =
    QStringLiteral("The Database-Initialization returned an error!\nError-Code: %1");
inline const QString kToolTipCount = QStringLiteral("OSR-Monitor: %1 Active Calculations");
inline const QString kToolTipError = QStringLiteral("COM-Error (GetActiveCalculationsCount): %1");

// The framework's message for a value field that holds no number (string id).
constexpr unsigned AFX_IDP_PARSE_REAL = 0xF113;

} // namespace MonitorTexts

// "%08x" of an HRESULT.
inline QString HResultHex(HRESULT hr)
{
    return QStringLiteral("%1").arg(static_cast<quint32>(hr), 8, 16, QChar('0'));
}
