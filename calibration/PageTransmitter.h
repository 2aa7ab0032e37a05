#pragma once
// The transmitter page: hosts the pages of transmitter communication, its own and those of
// the loaded extensions, and passes on the page messages to the one shown. Until those
// pages exist it shows its name.

#include "DialogPage.h"

class CPageTransmitter : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 206;

    explicit CPageTransmitter(QWidget* parent = nullptr);

    // Answer 0 to the main window in every case.
    LRESULT setData() override;
    LRESULT getData() override;
};
