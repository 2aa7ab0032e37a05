#pragma once
// A static text that looks like a link and opens its address with the desktop's handler.
// Without an address it is plain text: no link colour, no underline, no hand, no click.

#include <QLabel>

class CHyperLinkStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CHyperLinkStatic(QWidget* parent = nullptr);

    // Set after the text and look: an empty address makes the text plain.
    void SetURL(const QString& url);
    const QString& URL() const { return m_url; }
    bool HasAddress() const { return !m_url.trimmed().isEmpty(); }
    bool IsHovering() const { return m_hovering; }
    void OpenURL();

    static constexpr QRgb kLinkColor = qRgb(50, 50, 225);

protected:
    // Hands the address to the desktop; never through a shell.
    virtual bool ShellOpen(const QString& url);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_url;
    bool m_hovering = false;
    bool m_plain = false;
};
