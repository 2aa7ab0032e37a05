#pragma once
// The picture of the calibration program's main window that the notice shows, drawn by
// the program itself so that it needs no file next to it.

#include <QImage>

class CPreviewPicture
{
public:
    static constexpr int kWidth = 425;
    static constexpr int kHeight = 302;

    static QImage Draw();
};
