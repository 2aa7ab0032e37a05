#pragma once
// The renderer settings the two panes edit: the alignment choices of the laser and the
// reading and writing of "Ostrel32.cfg".

#include <QString>

struct AlignChoice
{
    unsigned textId;
    int code;
};

// In list order: left, centred, right / bottom, centred, top.
inline constexpr AlignChoice kLaserXAlignChoices[] = {{294, 0}, {295, 4}, {296, 1}};
inline constexpr AlignChoice kLaserYAlignChoices[] = {{313, 3}, {295, 4}, {314, 2}};

// The list item that shows a code: the first from item 1 on with that code, else item 0.
int AlignChoiceIndex(const AlignChoice (&choices)[3], int code);
// A leading decimal integer of an edit's text; 0 when it has none.
int LeadingDecimal(const QString& text);
// Writes the program configuration to its file; a failed write is logged and shown as a
// warning. The result of the write.
bool SaveRendererSettings();
