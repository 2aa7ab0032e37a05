#pragma once
// The two renderer panes of the scale settings page: the printer's zero offset, and the
// laser's zero offset, field size and alignment. Each reloads "Ostrel32.cfg" when it is
// shown and writes it when it is left.

#include "DialogPage.h"

class QComboBox;
class QLineEdit;

class CScaleRendererGdiConfigDlg : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 201;
    static constexpr int IDC_X_OFFSET = 1131;
    static constexpr int IDC_Y_OFFSET = 1132;

    explicit CScaleRendererGdiConfigDlg(QWidget* parent = nullptr);

    LRESULT setData() override;
    LRESULT getData() override;

private:
    QLineEdit* m_edits[2] = {};
};

class CScaleRendererFobaConfigDlg : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 202;
    static constexpr int IDC_X_OFFSET = 1131;
    static constexpr int IDC_Y_OFFSET = 1132;
    static constexpr int IDC_X_SIZE = 1133;
    static constexpr int IDC_Y_SIZE = 1134;
    static constexpr int IDC_X_ALIGN = 1140;
    static constexpr int IDC_Y_ALIGN = 1141;

    explicit CScaleRendererFobaConfigDlg(QWidget* parent = nullptr);

    LRESULT setData() override;
    LRESULT getData() override;

private:
    QLineEdit* m_edits[4] = {};
    QComboBox* m_align[2] = {};
};
