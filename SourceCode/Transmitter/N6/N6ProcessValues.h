#pragma once
// The process values the Process conditions page gives a transmitter (command 152), as a
// medium: a device is never sent one that no order's medium may hold.

#include <QString>

struct HartProcessValues
{
    double Temperature = 0.0;
    int TemperatureUnit = 0; // the device's unit code: 32 °C, 33 °F, 34 °R, 35 K
    double Pressure = 0.0;
    int PressureUnit = 0; // 7 bar, 8 mbar, 11 Pa, 12 kPa, 237 MPa, 6 psi, ...
    bool Gauge = true;    // the device's pressure reference
    double Density = 0.0;
    double Viscosity = 0.0;
    double Compressibility = 1.0;
    bool Gas = false; // the measured medium's state
};

// The field of command 152 that holds the first value no medium can have, checked as an order's
// medium is (ImpossibleMediumValue): "Temperature Value" at or below 0 K, for a gas "Pressure
// Value" at or below 0 bar abs. or "Compressibility Factor" at or below 0, or any value that is
// not finite. A value in a unit code not known here is not judged. Empty when there is none.
QString ImpossibleProcessValue(const HartProcessValues& values);
