#pragma once
// The main window's status bar: user, access level, current conversion and a message,
// whose fixed first text can carry one changing addition behind " -- ".

#include <QStatusBar>

class QLabel;

class CMainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int kPartCount = 4;

    explicit CMainStatusBar(QWidget* parent = nullptr);

    // Fills the four parts from the order document, the message part empty.
    void Init();
    void ShowUser();
    void ShowAccessLevel();
    void ShowConversion();
    // append 0 replaces the message; otherwise the addition behind " -- " is replaced
    // (an empty text removes it).
    void SetMessageText(const QString& text, int append);

    QString GetPartText(int part) const;

    // The message part's text after SetMessageText.
    static QString CombineMessage(const QString& current, const QString& text, int append);

private:
    QLabel* m_parts[kPartCount] = {};
};
