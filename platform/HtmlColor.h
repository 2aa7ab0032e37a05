#pragma once
// Colour texts of the form "#rrggbb", shared by the scale files and the HTML text renderer.

#include <string_view>

#include "WinTypes.h"

// Leading "#" and blanks and trailing white space are ignored, case is not significant;
// anything but exactly six characters left gives 0 (black), a character that is no
// hexadecimal digit counts as 0.
COLORREF ParseHtmlColor(std::string_view text);
