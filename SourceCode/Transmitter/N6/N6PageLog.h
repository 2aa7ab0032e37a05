#pragma once
// The Log page: the end of the module's "Hart.log", refreshed when the page is entered and,
// while it is shown, at most every two seconds when the module logs a new line.

#include <functional>
#include <optional>

#include "N6Page.h"

class QPlainTextEdit;

namespace n6 {

class CPageLog : public CN6Page
{
    Q_OBJECT
public:
    static constexpr qint64 kShownBytes = 16384;
    static constexpr qint64 kRefreshIntervalMs = 2000;

    CPageLog(CN6Transmitter* module, QWidget* parent);

    void BindPage() override {}
    LRESULT OnEnter(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the last kShownBytes of the log, scrolled to the end; a log that cannot be
    // opened leaves the text and the refresh time as they are.
    void Refresh();

    // Milliseconds of a steady clock, which the refresh interval is measured on; tests set
    // a clock of their own.
    using Clock = std::function<qint64()>;
    void SetClock(Clock now) { m_now = std::move(now); }

private:
    QPlainTextEdit* m_edit;
    Clock m_now;
    std::optional<qint64> m_lastRefresh; // none until the first refresh
};

} // namespace n6
