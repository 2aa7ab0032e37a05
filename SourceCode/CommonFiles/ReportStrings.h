#pragma once
// The German texts of the string ids the report uses beyond those of the databases
// (RegisterDatabaseStrings). Programs call this at start, before they load their language
// module; ReportStrings_en.txt holds the English texts for the programs' string modules.

void RegisterReportStrings();
