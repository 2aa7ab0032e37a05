#pragma once
// Placement codes of text boxes, label styles, the laser renderer's field and the tick
// direction of a scale base (IN and OUT only there).

enum AlignCode : int {
    ALIGN_LEFT = 0,
    ALIGN_RIGHT = 1,
    ALIGN_TOP = 2,
    ALIGN_BOTTOM = 3,
    ALIGN_CENTER = 4,
    ALIGN_IN = 5,
    ALIGN_OUT = 6,
};
