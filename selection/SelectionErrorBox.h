#pragma once
// The selection program's error box: a text under the title "<product>: <error>", with OK.

#include <QString>

void ShowSelectionError(const QString& text);
void ShowSelectionError(unsigned textId);
