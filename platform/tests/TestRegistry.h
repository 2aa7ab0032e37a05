#pragma once
// The registry every test process works on instead of the user's.

#include <QString>

// Makes folder the registry of this process: its "user" folder through the environment
// (programs started meanwhile inherit that), its "machine" folder for this process only.
void UseTestRegistry(const QString& folder);
