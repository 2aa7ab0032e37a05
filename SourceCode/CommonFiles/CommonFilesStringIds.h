#pragma once
// The string ids of the common files (order, substance, report, scale and production database
// code both programs share): the numbers of their texts in the programs' string tables. Each
// number has one name. Texts whose numbers differ between the programs come from
// GetProgramTextIds() instead.

constexpr unsigned IDS_ERROR = 138;
constexpr unsigned IDS_TABLE_NOT_OPENED = 148;
constexpr unsigned IDS_STANDARD_CONVERSION = 153;
constexpr unsigned IDS_WARNING = 158;
constexpr unsigned IDS_INVALID_REPORT = 193;
constexpr unsigned IDS_COLUMN_SUBSTANCE = 194;
constexpr unsigned IDS_COLUMN_FORMULA = 195;
constexpr unsigned IDS_SUBSTANCE_TABLE_NOT_OPENED = 196;
constexpr unsigned IDS_CHOOSE_SUBSTANCE = 197;
constexpr unsigned IDS_SUBSTANCE_NOT_FOUND = 198;
constexpr unsigned IDS_PRESSURE_OUT_OF_RANGE = 199;
constexpr unsigned IDS_TEMPERATURE_OUT_OF_RANGE = 201;
constexpr unsigned IDS_UNIT_NOT_FOUND = 222;
constexpr unsigned IDS_PRODUCT = 225;
constexpr unsigned IDS_NO_DB_CONNECTION = 238;
constexpr unsigned IDS_REST_POINT = 260;
constexpr unsigned IDS_SCALE_SKT = 298;
constexpr unsigned IDS_POINTS_NOT_RISING = 315;
constexpr unsigned IDS_PLEASE_CHECK = 317;
constexpr unsigned IDS_SERIAL_EMPTY = 60001;
constexpr unsigned IDS_SERIAL_OUTER_BLANK = 60002;
constexpr unsigned IDS_SERIAL_FOREIGN_CHARACTER = 60003;
constexpr unsigned IDS_SERIAL_TOO_LONG = 60004;
constexpr unsigned IDS_TEMPERATURE_OUTSIDE_TABLE = 60010;
constexpr unsigned IDS_PRESSURE_OUTSIDE_TABLE = 60011;
constexpr unsigned IDS_CONCENTRATION_OUTSIDE_TABLE = 60012;
constexpr unsigned IDS_TABLE_INCOMPLETE = 60013;
constexpr unsigned IDS_ORDER_OWN_UNIT = 60014;
constexpr unsigned IDS_IMPOSSIBLE_MEDIUM_VALUE = 60021;
constexpr unsigned IDS_UNSTORABLE_NUMBER = 60022;
constexpr unsigned IDS_IMPOSSIBLE_ORDER_MEDIUM = 60023;
constexpr unsigned IDS_UNLOADABLE_NUMBER = 60024;
constexpr unsigned IDS_PRODUCTION_VALUES_NOT_KEPT = 60025; // %1: the columns the database lacks
constexpr unsigned IDS_UNSAFE_LASER_TEXT = 60101;
constexpr unsigned IDS_UNSAFE_PARAMETER_SET = 60102;
constexpr unsigned IDS_NO_SUPPORT_POINTS = 60300;
// Not 200, 202, 203, 218 and 219: the selection program, which shows this dialog too,
// has its own texts under these numbers.
constexpr unsigned IDS_CONCENTRATION_OUT_OF_RANGE = 60200;
constexpr unsigned IDS_ZERO_DENSITY_OR_VISCOSITY = 60202;
constexpr unsigned IDS_CALCULATION_DONE = 60203;
constexpr unsigned IDS_ENTER_TEMPERATURE = 60218;
constexpr unsigned IDS_ENTER_PRESSURE = 60219;
constexpr unsigned IDS_SUBSTANCE_CAPTION = 61000;
constexpr unsigned IDS_CONCENTRATION = 61001;
constexpr unsigned IDS_WEIGHT_PERCENT = 61002;
constexpr unsigned IDS_TEMPERATURE = 61003;
constexpr unsigned IDS_PRESSURE = 61004;
constexpr unsigned IDS_DENSITY = 61005;
constexpr unsigned IDS_VISCOSITY = 61006;
constexpr unsigned IDS_COMPRESSIBILITY = 61007;
constexpr unsigned IDS_STATUS = 61008;
constexpr unsigned IDS_READY = 61009;
constexpr unsigned IDS_TAKE_OVER = 61010;
constexpr unsigned IDS_CANCEL = 61011;
constexpr unsigned IDS_CALCULATE = 61012;
constexpr unsigned IDS_ENTER_NUMBER = 61013;
constexpr unsigned IDS_REPLACE_FILE = 61620;
constexpr unsigned IDS_PDF_FILTER = 61950; // the PDF file dialog's filter
