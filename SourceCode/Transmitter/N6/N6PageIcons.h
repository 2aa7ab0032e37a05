#pragma once
// The tool bar pictures of the plug-in's pages, drawn once in the colours of the program's
// own buttons.

#include <QIcon>

// Icon ids 1008 (device), 1009 (factory), 1011 (linearization), 1012 (log), 1013 (output
// limits), 1014 (output values), 1015 (process conditions), 1016 (test); a null icon for any
// other id.
QIcon N6PageIcon(int iconId);
