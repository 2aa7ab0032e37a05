/*
 * Copies the HART port's line, time-out and preamble values into a plain struct and back.
 * StoreInto writes every field and reports whether any of them differed.
 */
#include "HartSettings.h"

#include "HartPort.h"

HartSettings HartSettings::FromPort(const CHartPort& port)
{
    HartSettings settings;
    settings.comNumber = port.comNumber;
    settings.baud = port.baud;
    settings.dataBits = port.dataBits;
    settings.stopBits = port.stopBits;
    settings.parity = port.parity;
    settings.rwTimeout = port.rwTimeout;
    settings.delayAfterSend = port.delayAfterSend;
    settings.preambleByte = port.preambleByte;
    settings.preambleCount = port.preambleCount;
    settings.showPreambles = port.showPreambles ? 1 : 0;
    return settings;
}

bool HartSettings::StoreInto(CHartPort& port) const
{
    bool changed = false;
    // Each field is written even when it already holds the value; the flag only records that at
    // least one write changed something.
    auto store = [&changed](auto& field, auto value) {
        if (field != value)
            changed = true;
        field = value;
    };
    store(port.comNumber, comNumber);
    store(port.baud, baud);
    store(port.dataBits, dataBits);
    store(port.stopBits, stopBits);
    store(port.parity, parity);
    store(port.rwTimeout, rwTimeout);
    store(port.delayAfterSend, delayAfterSend);
    // Only the low 8 bits are compared and stored, so 0x1FF counts as 0xFF.
    store(port.preambleByte, static_cast<std::uint8_t>(preambleByte & 0xFF));
    store(port.preambleCount, preambleCount);
    store(port.showPreambles, static_cast<BOOL>(showPreambles ? 1 : 0));
    return changed;
}
