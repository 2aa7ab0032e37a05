// The update list and the settings' time text come from an update source or a file edited
// by hand: no input may crash the reader.
#include "FuzzTarget.h"
#include "UpdateList.h"
#include "UpdateSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto entries = ParseUpdateList(content)) {
        for (const UpdateEntry& entry : *entries) {
            if (entry.flags < 0 || entry.flags > 63)
                FuzzFail("flags outside the known bits");
            if (entry.packages.isEmpty())
                FuzzFail("packages left empty");
            IsNewerVersion(entry.version, entry.hash);
            ComputeNextUpdateAt(entry.version, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
        }
    }
    const QString text = QString::fromLatin1(content.left(64));
    const SYSTEMTIME next = ComputeNextUpdateAt(text, QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
    if (next.wYear < 2026 || next.wYear > 2100)
        FuzzFail("next update time out of range");
    ParseUpdateTime(text);
    return 0;
}
