/*
 * Draws the start-up window: the bitmap, masked by its key colour, with the version text and two
 * status lines painted over it. Setters store the bitmap, positions and texts; Create sizes,
 * centres, shapes and shows the window, and after that status changes repaint only the status
 * rectangle at once. The three download messages arrive through WindowProc and rewrite the status
 * lines. An optional cancel button, or Escape, sets the flag that CancelRequested reports.
 */
#include "SplashScreen.h"

#include <QPushButton>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "FileVersion.h"
#include "KeyColorRegion.h"
#include "ProgramFolder.h"
#include "ResourceData.h"

namespace {
// Every stored text is capped at kMaxText characters.
QString Cut(const QString& text)
{
    return text.left(CSplashScreen::kMaxText);
}

constexpr int kMinFontPixels = 10;
} // namespace

// The 13-pixel font matches the default line height; paintEvent only shrinks copies of it.
CSplashScreen::CSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("SplashScreen"));
    m_font.setFamily(QStringLiteral("Sans Serif"));
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(13);
    m_font.setWeight(QFont::Normal);
}

CSplashScreen::~CSplashScreen() = default;

bool CSplashScreen::SetBitmap(unsigned resourceId)
{
    const QImage image = LoadBitmapResource(resourceId);
    SetBitmapImage(image);
    return !image.isNull();
}

void CSplashScreen::SetBitmapImage(const QImage& image)
{
    // Converted to RGB32, so any alpha is dropped; before Create the window takes the bitmap's
    // size.
    m_bitmap = image.convertToFormat(QImage::Format_RGB32);
    if (!m_created)
        resize(m_bitmap.size());
}

void CSplashScreen::SetStatusPos(int x, int y)
{
    m_statusPos = QPoint(x, y);
    // Call this after SetBitmap while the window is not yet created, as the rectangle reaches to
    // the bitmap's right edge. With y 200 and line height 13 it spans rows 187 to 213, covering
    // both status lines, whose bottoms lie at 200 and 213.
    const int right = m_created ? width() : m_bitmap.width();
    m_statusRect = QRect(QPoint(x, y - m_lineHeight), QPoint(right, y + m_lineHeight));
}

void CSplashScreen::Create()
{
    resize(m_bitmap.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The key colour's pixels are cut out; an empty region leaves the window rectangular.
    const QRegion shape = KeyColorRegion(m_bitmap, kKeyColor, size());
    if (!shape.isEmpty())
        setMask(shape);
    // The version text is read once here, so it stays fixed for the window's life.
    m_versionText = Cut(ProgramFileVersionText());
    m_created = true;
    show();
}

void CSplashScreen::Hide()
{
    if (m_created)
        hide();
}

void CSplashScreen::SetStatusText(const QString& text, int line)
{
    // Other line numbers are ignored; before Create the text is only stored and appears with the
    // first paint.
    if (line != 0 && line != 1)
        return;
    m_statusLines[line] = Cut(text);
    if (m_created)
        RepaintStatus();
}

void CSplashScreen::RepaintStatus()
{
    // Painted at once: the program is busy starting and runs no event loop meanwhile.
    if (m_created && isVisible())
        repaint(m_statusRect);
}

LRESULT CSplashScreen::OnDownloadFile(const QString& fileName)
{
    m_statusLines[0] = QStringLiteral("Aktualisiere Datei");
    m_currentFile = Cut(fileName);
    m_kilobytesReceived = 0;
    RepaintStatus();
    return 0;
}

LRESULT CSplashScreen::OnSetFileSize(int kilobytes)
{
    // Only stored; it appears with the next kilobyte.
    m_fileSize = kilobytes;
    return 0;
}

LRESULT CSplashScreen::OnDownloaded1KB()
{
    ++m_kilobytesReceived;
    // For file a.dat at the 3rd of 120 kilobytes this gives "a.dat 3 / 120 KB".
    m_statusLines[1] = Cut(QStringLiteral("%1 %2 / %3 KB")
                               .arg(m_currentFile, QString::number(m_kilobytesReceived), QString::number(m_fileSize)));
    RepaintStatus();
    return 0;
}

LRESULT CSplashScreen::WindowProc(UINT message, WPARAM, LPARAM lParam)
{
    // Registered once by name; any other message returns 0.
    static const UINT downloadFile = RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE");
    static const UINT setFileSize = RegisterWindowMessage("UPLIFT_SET_FILESIZE");
    static const UINT downloaded1KB = RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB");
    // A null lParam gives an empty file name.
    if (message == downloadFile)
        return OnDownloadFile(lParam ? *reinterpret_cast<const QString*>(lParam) : QString());
    if (message == setFileSize)
        return OnSetFileSize(static_cast<int>(lParam));
    if (message == downloaded1KB)
        return OnDownloaded1KB();
    return 0;
}

bool CSplashScreen::event(QEvent* event)
{
    // An event that DeliverPostedMessage reports as handled never reaches QWidget.
    return DeliverPostedMessage(this, event) || QWidget::event(event);
}

void CSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
    painter.setFont(m_font);
    const int flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip;
    auto drawAt = [&](QPoint bottomLeft, const QString& text) {
        // A long line is drawn smaller, down to a size still readable, so it stays on the bitmap.
        const int room = width() - bottomLeft.x() - 4;
        QFont font = m_font;
        // With room 200 and a text 260 pixels wide at 13, the size drops one pixel at a time, to
        // 10 at most; if the text is still too wide, the rest is elided.
        while (font.pixelSize() > kMinFontPixels && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        // The box is two lines tall and ends at the given point, and bottom alignment sets the
        // text against that point.
        painter.drawText(QRect(bottomLeft.x(), bottomLeft.y() - m_lineHeight * 2, width(), m_lineHeight * 2), flags,
                         QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(room, 0)));
    };
    if (m_statusPos.x() != 0 && m_statusPos.y() != 0) {
        painter.setPen(QColor(m_statusColor));
        drawAt(m_statusPos, m_statusLines[0]);
        drawAt(m_statusPos + QPoint(0, m_lineHeight), m_statusLines[1]);
    }
    if (m_versionPos.x() != 0 && m_versionPos.y() != 0) {
        painter.setPen(QColor(m_versionColor));
        drawAt(m_versionPos, m_versionText);
    }
}

void CSplashScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels only while the button is shown; otherwise Return, Enter and Escape are
    // swallowed here and never reach QWidget.
    if (event->key() == Qt::Key_Escape && m_cancel && m_cancel->isVisible()) {
        m_cancelRequested = true;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSplashScreen::ShowCancel(const QString& label)
{
    const bool shown = !label.isEmpty();
    // No button is made just to hide it.
    if (!m_cancel && !shown)
        return;
    if (!m_cancel) {
        m_cancel = new QPushButton(this);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    }
    // Every call clears an earlier request, including a call that hides the button.
    m_cancelRequested = false;
    if (shown)
        m_cancel->setText(label);
    // The button is sized to its label before it is placed, as the placement uses its width and
    // height; in a window smaller than the button it goes to 0.
    m_cancel->adjustSize();
    // Bottom right, inside the picture.
    m_cancel->move(std::max(0, width() - m_cancel->width() - 12), std::max(0, height() - m_cancel->height() - 12));
    m_cancel->setVisible(shown);
    // The window takes the focus so that Escape reaches keyPressEvent.
    if (shown)
        setFocus();
}
