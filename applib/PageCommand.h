#pragma once
// One entry of a main window's command list: a tool-bar button and what it does.

#include <QString>

class CDialogPage;

struct PageCommand
{
    CDialogPage* Page = nullptr; // the page the command shows, or none
    int CommandId = 0;
    QString Key; // empty: page switch; else what the program does for it
    int IconId = 0;
    int TextId = 0;
    int Checkable = 0;
    int SeparatorBefore = 0;
};
