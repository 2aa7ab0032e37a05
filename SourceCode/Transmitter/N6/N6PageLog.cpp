/*
 * Shows the end of the module's log file in a read-only, unwrapped text box. Refresh reopens the
 * file by name each time, decodes at most its last kShownBytes from CP1252 and scrolls to the
 * bottom. It runs on entering the page, and on a log-update message only while the page is visible
 * and kRefreshIntervalMs have passed since the last refresh.
 */
#include "N6PageLog.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <chrono>

#include "N6App.h"
#include "N6DialogItems.h"
#include "N6Transmitter.h"
#include "TextCodec.h"

namespace n6 {

CPageLog::CPageLog(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1003, .commandId = 129, .iconId = 1012, .name = "Log", .cyclicCommand = -1}, module,
              parent),
      m_edit(Named(new QPlainTextEdit(this), 1259)), m_now([] {
          // Only differences between the clock's values are used, so any steady epoch works.
          return static_cast<qint64>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      })
{
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
}

LRESULT CPageLog::OnEnter(WPARAM, LPARAM)
{
    Refresh();
    return 0;
}

LRESULT CPageLog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == N6LogUpdateMessage()) {
        // A burst of lines refreshes once; the page catches up with the next line or entry.
        if (isVisible() && (!m_lastRefresh || m_now() - *m_lastRefresh >= kRefreshIntervalMs))
            Refresh();
        return 0;
    }
    return CN6Page::WindowProc(message, wParam, lParam);
}

void CPageLog::Refresh()
{
    CN6Transmitter* module = Module();
    if (!module || module->logFileName.isEmpty())
        return;
    // A reader of its own: the module keeps writing through its handle.
    QFile file(module->logFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    // A 40000-byte log is read from byte 23616 on, and a smaller one whole; the cut can fall
    // mid-line.
    if (size > kShownBytes)
        file.seek(size - kShownBytes);
    const QByteArray bytes = file.read(kShownBytes);
    file.close();

    m_edit->setPlainText(FromCp1252(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
    // Set only after a successful read, so a failed open lets the next message try again.
    m_lastRefresh = m_now();
}

} // namespace n6
