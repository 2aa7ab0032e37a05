#pragma once
// The German texts of the string ids the scale generation and output use.

void RegisterScaleStrings();
