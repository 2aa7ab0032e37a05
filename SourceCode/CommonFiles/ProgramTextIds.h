#pragma once
// The string ids of the texts the shared medium controls, the substance dialog and the
// report variables show for the medium's choices and in their error captions. Each program
// has its own numbers for them; the calibration program's are the default, and a program
// with other numbers sets its own at start.

struct ProgramTextIds
{
    unsigned product, error;
    unsigned liquid, gas, standardLiquid, standardGas;
    unsigned gauge, absolute;
    unsigned normalDensity, operatingDensity;
    unsigned massFlow, volumeFlow;
    unsigned normalVolume, operatingVolume;
};

constexpr ProgramTextIds kCalibrationTextIds{225, 138, 133, 134, 135, 136, 139, 140, 141, 142, 143, 144, 145, 146};
constexpr ProgramTextIds kSelectionTextIds{130, 57611, 161, 162, 163, 164, 157, 158, 165, 166, 167, 168, 169, 170};

const ProgramTextIds& GetProgramTextIds();
void SetProgramTextIds(const ProgramTextIds& ids);
