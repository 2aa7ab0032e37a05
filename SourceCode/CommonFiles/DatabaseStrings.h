#pragma once
// The German texts of the string ids that the device and substance databases and the
// unit combo set use. Programs call this at start, before they load their language module.

void RegisterDatabaseStrings();
