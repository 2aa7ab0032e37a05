#pragma once
// The borderless start-up window: the program's bitmap (green pixels cut away), its file
// version and two status lines. During a start-up update it also shows the progress of
// the downloads ("UPLIFT_DOWNLOAD_FILE", "UPLIFT_SET_FILESIZE", "UPLIFT_DOWNLOADED_1KB").

#include <QFont>
#include <QImage>
#include <QWidget>

#include "WindowMessage.h"

class QPushButton;

class CSplashScreen : public QWidget, public CMessageTarget
{
    Q_OBJECT
public:
    static constexpr QRgb kKeyColor = 0xFF00FF00;
    static constexpr int kMaxText = 255;

    CSplashScreen();
    ~CSplashScreen() override;

    // Centres the window on the desktop with the bitmap's size and shape and shows it.
    void Create();
    bool IsCreated() const { return m_created; }
    void Hide();

    // A ".bmp" or other image of the program's resources (":/bitmap/<id>").
    bool SetBitmap(unsigned resourceId);
    void SetBitmapImage(const QImage& image);
    // 0 in either coordinate: no version text / no status lines. Positions are the
    // bottom-left points of the texts.
    void SetVersionPos(int x, int y) { m_versionPos = QPoint(x, y); }
    void SetVersionColor(QRgb color) { m_versionColor = color; }
    void SetStatusPos(int x, int y);
    void SetStatusColor(QRgb color) { m_statusColor = color; }
    // Line 0 or 1; repainted at once when the window exists.
    void SetStatusText(const QString& text, int line);

    QString GetStatusText(int line) const { return line == 0 || line == 1 ? m_statusLines[line] : QString(); }
    QString GetVersionText() const { return m_versionText; }
    QRect GetStatusRect() const { return m_statusRect; }
    const QImage& GetBitmap() const { return m_bitmap; }

    // A cancel button with that label on the window while the start-up update fetches files
    // (Escape does the same), or none for an empty label; whether the user asked to cancel
    // since it was shown.
    void ShowCancel(const QString& label);
    bool CancelRequested() const { return m_cancelRequested; }
    QPushButton* CancelButton() const { return m_cancel; }

    LRESULT OnDownloadFile(const QString& fileName);
    LRESULT OnSetFileSize(int kilobytes);
    LRESULT OnDownloaded1KB();

    // The three download messages; lParam of "UPLIFT_DOWNLOAD_FILE" points to a QString.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RepaintStatus();

    QPoint m_versionPos;
    QRgb m_versionColor = 0xFF000000;
    QString m_versionText;
    QPoint m_statusPos;
    QRect m_statusRect;
    QString m_statusLines[2];
    QRgb m_statusColor = 0xFF000000;
    QFont m_font;
    int m_lineHeight = 13;
    QString m_currentFile;
    int m_kilobytesReceived = 0;
    int m_fileSize = 0;
    QImage m_bitmap;
    bool m_created = false;
    QPushButton* m_cancel = nullptr;
    bool m_cancelRequested = false;
};
