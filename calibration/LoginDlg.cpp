/*
 * Draws the frameless login window: the bitmap, labels and version text are painted in paintEvent,
 * with the two edits and the OK button placed at fixed pixel positions on it. Run presets the
 * fields, calls SetUpWindow to size, centre and shape the window after the bitmap, then runs the
 * dialog modally. The OK button accepts only a user name the order can keep. After either ending
 * the password edit is cleared.
 */
#include "LoginDlg.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <pwd.h>
#include <unistd.h>

#include "CalibrationStringIds.h"
#include "FileVersion.h"
#include "KeyColorRegion.h"
#include "OrderDocument.h"
#include "OrderTextLimit.h"
#include "ProgramFolder.h"
#include "ResourceData.h"
#include "ResourceStrings.h"

namespace {
const QColor kLabelColor(10, 10, 10);
const QColor kTitleColor(10, 10, 100);
} // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(LoadResString(IDS_LOGIN_TITLE));
    setModal(true);
    // Both fonts get the same families and size; only the bold one is made bold afterwards. With
    // m_fontHeight 13 the pixel size is 12.
    for (QFont* font : {&m_normalFont, &m_boldFont}) {
        font->setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
        font->setStyleHint(QFont::SansSerif);
        // The labels must end before the fields at x 160; the fonts here run wider than the
        // bitmap font the positions were made for, so the glyphs are one pixel smaller.
        font->setPixelSize(m_fontHeight - 1);
    }
    m_boldFont.setWeight(QFont::Bold);

    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("userName"));
    // The name goes into every revision the user saves.
    LimitToOrderText(m_userNameEdit, &COrderDocument::UserName, CFieldTextValidator::LabelText(IDS_LOGIN_USER_NAME));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("password"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("ok"));
    m_okButton->setDefault(true);
    // A name given by the system, not typed, may hold a character the order cannot.
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        const QString refusal = UserNameRefusal(m_userNameEdit->text());
        if (refusal.isEmpty()) {
            accept();
            return;
        }
        m_userNameEdit->setFocus();
        CFieldTextValidator::ShowReason(m_userNameEdit, refusal);
    });
    for (QWidget* control : std::initializer_list<QWidget*>{m_userNameEdit, m_passwordEdit, m_okButton})
        control->setFont(m_normalFont);
    // QRect from two corners counts both: this edit is 86 pixels wide (160 to 245) and 21 high
    // (105 to 125).
    m_userNameEdit->setGeometry(QRect(QPoint(160, 105), QPoint(245, 125)));
    m_passwordEdit->setGeometry(QRect(QPoint(160, 130), QPoint(245, 150)));
    m_okButton->setGeometry(QRect(QPoint(250, 130), QPoint(280, 150)));
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::SetBitmap(unsigned resourceId)
{
    SetBitmapImage(LoadBitmapResource(resourceId));
}

void CLoginDlg::SetBitmapImage(const QImage& image)
{
    // Whatever format the resource had, the kept image is 32-bit RGB with opaque alpha.
    m_bitmap = image.convertToFormat(QImage::Format_RGB32);
}

QString CLoginDlg::GetWindowsUserName()
{
    char buffer[256] = {};
    // The login name of the controlling terminal first; without one (no terminal) the name of the
    // effective user's password entry.
    if (getlogin_r(buffer, sizeof buffer) == 0 && buffer[0])
        return QString::fromLocal8Bit(buffer);
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

QString CLoginDlg::UserNameRefusal(const QString& userName)
{
    const CFieldTextValidator gate(CFieldTextValidator::LabelText(IDS_LOGIN_USER_NAME));
    return gate.Refusal(CFieldTextValidator::Composed(userName));
}

void CLoginDlg::SetUpWindow()
{
    // Without a bitmap the window is 300 by 170 pixels; with one it takes the bitmap's size
    // exactly.
    const QSize size = m_bitmap.isNull() ? QSize(300, 170) : m_bitmap.size();
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_transparent && !m_bitmap.isNull()) {
        const QRegion shape = KeyColorRegion(m_bitmap, m_colorKey, size);
        // An empty region sets no mask, so the window keeps its whole rectangle.
        if (!shape.isEmpty())
            setMask(shape);
    }
    m_versionText = ProgramFileVersionText();
}

int CLoginDlg::Run(QString& userName, QString& password)
{
    m_passwordEdit->setText(password);
    // A name passed in is kept; only an empty one is replaced by the process's user name.
    m_userNameEdit->setText(userName.isEmpty() ? GetWindowsUserName() : userName);
    SetUpWindow();
    m_userNameEdit->setFocus();
    m_userNameEdit->selectAll();
    const int result = exec();
    if (result == QDialog::Accepted) {
        userName = CFieldTextValidator::Composed(m_userNameEdit->text());
        password = m_passwordEdit->text();
        // The typed password is cleared from the edit on both endings; only the caller's string
        // keeps it.
        m_passwordEdit->clear();
        return 1;
    }
    // Cancel or any other ending empties both texts the caller passed.
    userName.clear();
    password.clear();
    m_passwordEdit->clear();
    return 0;
}

void CLoginDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without a bitmap the window's background colour fills the area instead.
    if (!m_bitmap.isNull())
        painter.drawImage(0, 0, m_bitmap);
    else
        painter.fillRect(rect(), palette().window());
    const int flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip;
    const auto drawText = [&](const QPoint& bottomLeft, const QString& text, const QColor& color) {
        painter.setPen(color);
        // The point is the text's bottom-left: the 1000-by-100 rectangle ends at it, and with
        // bottom alignment and no clipping the text sits on that line.
        painter.drawText(QRect(bottomLeft.x(), bottomLeft.y() - 100, 1000, 100), flags, text);
    };
    painter.setFont(m_normalFont);
    // The default point is (0,0), so without SetVersionPos, or with either coordinate zero, no
    // version text is drawn.
    if (m_versionPos.x() != 0 && m_versionPos.y() != 0)
        drawText(m_versionPos, m_versionText, QColor::fromRgb(m_versionColor));
    drawText(QPoint(75, 120), LoadResString(IDS_LOGIN_USER_NAME) + ":", kLabelColor);
    drawText(QPoint(75, 145), LoadResString(IDS_LOGIN_PASSWORD) + ":", kLabelColor);
    painter.setFont(m_boldFont);
    drawText(QPoint(75, 95), LoadResString(IDS_LOGIN_TITLE), kTitleColor);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    for (const QWidget* edit : {static_cast<QWidget*>(m_userNameEdit), static_cast<QWidget*>(m_passwordEdit)}) {
        // The frame starts two pixels left and one pixel above the edit and ends one pixel right
        // and below it; the -1 below offsets the one-pixel pen drawing its outline one pixel past
        // the rectangle's right and bottom.
        const QRect frame = edit->geometry().adjusted(-2, -1, 1, 1);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}
