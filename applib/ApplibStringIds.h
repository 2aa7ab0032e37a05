#pragma once
// The string ids the application library shows itself: the numbers of its texts in the
// programs' string tables. Each number has one name.

constexpr unsigned IDS_ERROR = 138;
constexpr unsigned IDS_INVALID_FILE_FORMAT = 176;
constexpr unsigned IDS_TEXT_OUTSIDE_WINDOWS_1252 = 60040; // a settings text the file cannot hold
