/*
 * Each look-up here ignores its arguments and answers at once: -1 for every id, an empty text for
 * every description and "?" for the revision. UpdateCoreTables leaves the tables as they are and
 * returns CORE_E_DATABASE_INCOMPLETE, so no caller gets a real id, text or loaded table from
 * these.
 */
#pragma once
// Temporary: the database look-ups until the core's database session lands.

#include <QString>
#include <cstdint>

#include "CoreTables.h"
#include "HResult.h"

inline std::int32_t LookupFloatDbId(const QString&) { return -1; }
inline std::int32_t LookupConeDbId(const QString&) { return -1; }
inline std::int32_t LookupFloatMaterialDbId(const QString&, QString&) { return -1; }
inline std::int32_t LookupDeviceTypeDbId(std::int32_t) { return -1; }
inline std::int32_t LookupConeSizeDbId(std::int32_t) { return -1; }
inline QString LookupFloatDescription(std::int32_t, const QString&) { return {}; }
inline QString LookupFloatMaterialDescription(std::int32_t, const QString&) { return {}; }
inline QString LookupConeDescription(std::int32_t, const QString&) { return {}; }
inline QString DatabaseRevision() { return QStringLiteral("?"); }
inline HRESULT UpdateCoreTables(CCoreTables&) { return CORE_E_DATABASE_INCOMPLETE; }
