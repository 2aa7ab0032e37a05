/*
 * A frameless dialog that shows either a web address or a title and HTML body in a CHtmlCtrl,
 * built over a placeholder widget, above a default close button that accepts. ShowUrl and ShowHtml
 * store the mode and text, load them through OnInitDialog and run the dialog modally. Each returns
 * the result of exec.
 */
#include "HtmlViewerDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "HtmlCtrl.h"

namespace {
const QString BrowserPlaceholder = QStringLiteral("1050");
}

CHtmlViewerDlg::CHtmlViewerDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(BrowserPlaceholder);
    layout->addWidget(placeholder, 1);
    auto* close = new QPushButton(QString::fromUtf8("&Schliessen"), this);
    close->setObjectName(QStringLiteral("IDOK"));
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

int CHtmlViewerDlg::ShowUrl(const QString& address)
{
    m_mode = ModeAddress;
    m_text = address;
    m_title.clear();
    OnInitDialog();
    return exec();
}

int CHtmlViewerDlg::ShowHtml(const QString& title, const QString& body)
{
    m_mode = ModeText;
    m_title = title;
    m_text = body;
    OnInitDialog();
    return exec();
}

void CHtmlViewerDlg::OnInitDialog()
{
    // The control is built once from the placeholder named BrowserPlaceholder and reused by later
    // calls.
    if (!m_html)
        m_html = CHtmlCtrl::CreateFromStatic(BrowserPlaceholder, this);
    setWindowState(windowState() | Qt::WindowMaximized);
    if (m_mode == ModeAddress) {
        m_html->Navigate(m_text);
    } else {
        m_html->LoadBlankPage();
        m_html->SetTitle(m_title);
        m_html->SetBody(m_text);
    }
}
