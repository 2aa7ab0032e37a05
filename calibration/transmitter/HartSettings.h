#pragma once
// The values of the HART settings page as the port holds them, compared with the port and
// stored into it. Free of widgets so the tests reach it directly.

class CHartPort;

struct HartSettings
{
    int comNumber = 0;
    int baud = 0;
    int dataBits = 0;
    int stopBits = 0;
    int parity = 0;
    int rwTimeout = 0;
    int delayAfterSend = 0;
    int preambleByte = 0; // the low 8 bits are kept
    int preambleCount = 0;
    int showPreambles = 0;

    static HartSettings FromPort(const CHartPort& port);
    // Stores every value into the port; true when any differed.
    bool StoreInto(CHartPort& port) const;
};
