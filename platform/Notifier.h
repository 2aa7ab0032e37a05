#pragma once
// Message boxes, questions and file dialogs go through one interface, so that model
// classes stay free of widgets and tests can answer the questions.

#include <QString>

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = MB_ICONSTOP,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};

enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class INotifier
{
public:
    virtual ~INotifier() = default;
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
    // Empty text: the user cancelled.
    virtual QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) = 0;
};

// The notifier of the process; without one set, boxes go to the standard error stream
// and are answered with their default button.
INotifier& GetNotifier();
void SetNotifier(INotifier* notifier);

// Answers with the default button and writes the box to the standard error stream.
class CConsoleNotifier : public INotifier
{
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override;
};

// The answer of a box's default button.
int DefaultAnswer(unsigned flags);

// Installs a notifier for the lifetime of the object; the one before comes back afterwards.
class CScopedNotifier
{
public:
    explicit CScopedNotifier(INotifier* notifier);
    ~CScopedNotifier();
    CScopedNotifier(const CScopedNotifier&) = delete;
    CScopedNotifier& operator=(const CScopedNotifier&) = delete;

private:
    INotifier* m_previous;
};
