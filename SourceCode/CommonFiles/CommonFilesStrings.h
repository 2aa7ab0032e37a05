#pragma once
// The German texts of the string ids the order, unit, configuration and list code uses.
// Programs call this at start, before they load their language module.

void RegisterCommonFilesStrings();
