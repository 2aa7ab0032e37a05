#pragma once
// The Factory page: the device's identification and temperature compensation, the HART and
// device statistics, factory defaults, and a recording of the polled values into a
// comma-separated file while the page is shown.

#include <QFile>
#include <memory>

#include "N6Page.h"

class CHartComboBox;
class CHartEdit;
class QLineEdit;
class QPushButton;

class QDateTime;
class QLocale;

namespace n6 {

class CPageFactory : public CN6Page
{
    Q_OBJECT
public:
    CPageFactory(CN6Transmitter* module, QWidget* parent);
    ~CPageFactory() override;

    void BindPage() override;

    // One recorded line: date and time, PV current, PV value and SV value, separated by
    // commas, every comma of the texts turned into a point.
    static QString RecordLine(const QString& timestamp, const QString& current, const QString& value,
                              const QString& secondValue);
    // The date and time of a line in the locale's short form with seconds added where that
    // form has none (the poll writes about two lines a second); "Invalid DateTime" when the
    // time cannot be written.
    static QString RecordTimestamp(const QDateTime& time, const QLocale& locale);
    static constexpr const char* kHeaderLine = "\"Timestamp\",\"PV Current\",\"PV Value\",\"SV Value\"\n";

protected:
    // Records the polled values while a recording is open.
    void OnCyclicData() override;
    // A file holds the values of one device under its header: the recording ends.
    void EndDeviceWork() override;

private:
    void OnRecord();
    void EndRecording();

    std::map<int, CHartEdit*> m_edits;
    std::map<int, CHartComboBox*> m_combos;
    QLineEdit* m_fileName;
    QPushButton* m_record;
    QFile m_recording;
};

} // namespace n6
