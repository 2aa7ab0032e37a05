#pragma once
// The string ids of the update program: the numbers of its texts in its text file
// (res/UpliftTexts.xml, read by CXmlTranslator). Each number has one name.

constexpr unsigned IDS_PRODUCT = 101;
constexpr unsigned IDS_ERROR = 102;
constexpr unsigned IDS_NO_LOGFILE = 103;
constexpr unsigned IDS_BAD_COMMAND_LINE = 104;
constexpr unsigned IDS_ABOUT_MENU = 105;
constexpr unsigned IDS_STARTING = 106;
constexpr unsigned IDS_INFORMATION = 107;
constexpr unsigned IDS_NO_SETTINGS = 108;
constexpr unsigned IDS_NO_UPDATE_LIST = 109;
constexpr unsigned IDS_UPDATE_ERRORS = 110;
constexpr unsigned IDS_FILES_IN_USE = 111;
constexpr unsigned IDS_UPDATE_DONE = 112;
constexpr unsigned IDS_ALL_UPDATED = 113;
constexpr unsigned IDS_PROGRESS = 114;
constexpr unsigned IDS_USAGE = 115;
constexpr unsigned IDS_UNSIGNED_LIST = 116;
constexpr unsigned IDS_LIST_SIGNED_AHEAD = 118;
constexpr unsigned IDS_LIST_SIGNED_EARLIER = 119;
constexpr unsigned IDS_LIST_RECORD_AHEAD = 120;
constexpr unsigned IDS_LIST_RECORD_UNREADABLE = 121;
