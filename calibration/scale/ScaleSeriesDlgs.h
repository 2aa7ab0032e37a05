#pragma once
// The two small dialogs of the scale series: what to do for a conversion without a scale,
// and the number of scales of the series.

#include <QDialog>

struct CalculationRecord;
class CNumericEdit;
class QLineEdit;
class QRadioButton;

class CNewScaleChoiceDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 203;
    static constexpr int IDC_SINGLE = 1135;
    static constexpr int IDC_MANUAL = 1136;
    static constexpr int IDC_LOAD = 1137;

    explicit CNewScaleChoiceDlg(QWidget* parent = nullptr);

    // The id of the checked choice, or IDCANCEL (2) when the dialog was closed.
    int Run();
    void OnOK();

private:
    QRadioButton* m_choices[3] = {};
};

class CScaleEditSeriesDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 204;
    static constexpr int IDC_CURRENT = 1137;
    static constexpr int IDC_NEW = 1138;
    static constexpr int IDC_SPIN = 1139;

    explicit CScaleEditSeriesDlg(QWidget* parent = nullptr);

    // The conversion whose series is edited; set before Run.
    CalculationRecord* Conversion = nullptr;
    // True when the dialog closed with OK.
    bool Run();
    void OnOK();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step(int delta);

    QLineEdit* m_current = nullptr;
    CNumericEdit* m_new = nullptr;
    int m_currentCount = 0;
    int m_newCount = 0;
};
