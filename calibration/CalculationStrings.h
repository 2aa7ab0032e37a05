#pragma once
// The string ids of the core connection, the calculation run and the results page (their
// texts are in the program's string tables).

enum CalculationStringIds : unsigned {
    IDS_FEHLER = 138,
    IDS_OPERATING_MEDIUM_HEADING = 151,
    IDS_REFERENCE_MEDIUM_HEADING = 152,
    IDS_CORE_NOT_INITIALISED = 155,
    IDS_CORE_NOT_RESET = 156,
    IDS_WARNUNG = 158,
    IDS_INPUT_NOT_SET = 159,
    IDS_FLOW_FAILED = 160,
    IDS_INIT_FAILED = 161,
    IDS_RESULT_NOT_READ = 162,
    IDS_DELTA_HEADING = 163,
    IDS_ALPHA_OPERATING_HEADING = 164,
    IDS_TEMPERATURE_CORRECTION_FAILED = 165,
    IDS_NO_DEVICE = 168,
    IDS_CURRENT_HEADING = 171,
    IDS_NO_CONVERSION = 180,
    IDS_OPERATING_MEDIUM = 181,
    IDS_REFERENCE_MEDIUM = 182,
    IDS_VALUE_MISSING = 183,
    IDS_MAX_FLOW = 185,
    IDS_DENSITY = 186,
    IDS_VISCOSITY = 187,
    IDS_PRESSURE = 188,
    IDS_ALPHA_REFERENCE_HEADING = 217,
    IDS_PRODUCT = 225,
    IDS_OPERATING_CORRECTED_HEADING = 235,
    IDS_REFERENCE_UNCORRECTED_HEADING = 236,
    IDS_STANDARD_DEVICE = 237,
    // Texts of our own: one message each for a core that stopped answering, for result
    // units that could not be converted and for an output current that could not be read.
    IDS_CORE_LOST = 61601,
    IDS_CONVERT_FAILED = 61602,
    IDS_OUTPUT_CURRENT_FAILED = 61603,
};
