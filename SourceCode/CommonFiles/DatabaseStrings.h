#pragma once
// The German texts of the string ids that the device and substance databases and the
// unit combo set use (137 and 147 are the start-up messages for a database that cannot be
// opened). Programs call this at start, before they load their language module.

void RegisterDatabaseStrings();
