#pragma once
// Shared pieces of the common files' tests: the sample order, a field-by-field comparison
// and a way to make file writes fail.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/resource.h>

#include "Notifier.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SampleOrder.h"

// Compares what the order file keeps (everything but PressureDrop, the two per-point arrays
// the file does not hold, the user and the user-unit link).
void ExpectSameStoredOrder(const COrderDocument& expected, const COrderDocument& actual);

// Writes of more than the given number of bytes fail while the object lives (EFBIG).
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
};

// Files written by hand as test data.
QByteArray ReadTestData(const QString& name);

// The ids the substance dialog loads as its own texts whose text differs in a program's
// tables from the dialog's ("id: text" each): german is the program's built-in table after
// its registrations, english its language module (compared with the common files' English
// table). Empty when the dialog shows its own texts in both languages.
QStringList ForeignSubstanceDialogTexts(const CStringTable& german, const CStringTable& english);
