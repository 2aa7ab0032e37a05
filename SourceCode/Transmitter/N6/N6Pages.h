#pragma once
// Makes the page of a role. Null when the page cannot be made; the module then lists it not.

#include "N6Transmitter.h"

class QWidget;

CN6Page* CreateN6Page(N6PageRole role, CN6Transmitter* module, QWidget* parent);
