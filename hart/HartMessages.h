#pragma once
// The registered window messages of the HART layer, the same ids in the program and in
// every plug-in it loads.

#include "WinTypes.h"

struct HartMessageIds
{
    UINT initHartComm;       // "INIT_HART_COMM": search the device again
    UINT timerDataAvailable; // "HART_TIMER_DATA_AVAILABLE": a poll brought fresh values
    UINT deviceLost;         // "HART_DEVICE_LOST"
    UINT deviceReconnect;    // "HART_DEVICE_RECONNECT": wParam the device type
    UINT logFailed;          // "HART_LOG_FAILED": the log sink threw (CHartDriver::TakeSinkFault)
};

// The wParam or lParam of the poll's measured values when the device's value is no number
// the message can carry (NaN, infinite, or too large): the value is not available.
inline constexpr LPARAM kHartValueNotAvailable = static_cast<LPARAM>(1) << (sizeof(LPARAM) * 8 - 1);

// Registers the names on the first call; call it on the window thread once the
// application object exists.
const HartMessageIds& HartMessages();
