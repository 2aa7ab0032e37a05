#pragma once
// The HART settings page inside the protocol page: the program's HART port's line, time-out
// and preamble settings. Entering fills it from the port; leaving stores the controls into
// the port, asks whether a change should take effect at once, and saves "Hart.cfg".

#include "DialogPage.h"

class CHartPort;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CHartConfigDlg : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 207;
    enum {
        IDC_SHOW_PREAMBLES = 1146,
        IDC_COM_PORT = 1147,
        IDC_DATA_BITS = 1148,
        IDC_BAUD = 1149,
        IDC_TIMEOUT = 1150,
        IDC_PREAMBLE = 1151,
        IDC_DELAY_AFTER_SEND = 1152,
        IDC_PREAMBLE_COUNT = 1153,
        IDC_PARITY = 1154,
        IDC_STOP_BITS = 1155,
    };

    explicit CHartConfigDlg(QWidget* parent = nullptr);

    void SetPort(CHartPort* port) { m_port = port; }
    CHartPort* Port() const { return m_port; }
    // Where "Hart.cfg" is saved (the program folder).
    void SetConfigPath(const QString& path) { m_configPath = path; }

    LRESULT OnEnter(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTestEnter(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTestLeave(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLeave(WPARAM wParam, LPARAM lParam) override;

private:
    QLineEdit* AddEdit(int id);
    static void SelectData(QComboBox* list, int data);

    CHartPort* m_port = nullptr;
    QString m_configPath;
    QLineEdit* m_comPort = nullptr;
    QLineEdit* m_baud = nullptr;
    QLineEdit* m_dataBits = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_parity = nullptr;
    QLineEdit* m_timeout = nullptr;
    QLineEdit* m_delayAfterSend = nullptr;
    QLineEdit* m_preamble = nullptr;
    QLineEdit* m_preambleCount = nullptr;
    QCheckBox* m_showPreambles = nullptr;
};
