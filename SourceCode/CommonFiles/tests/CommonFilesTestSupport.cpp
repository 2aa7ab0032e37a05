/*
 * Helpers shared by the common files' tests. A global gtest environment registers the module's
 * strings once for the whole binary. A comparison checks what the order file stores. A guard
 * lowers the file-size limit while it lives and restores it afterwards. Two readers fetch test
 * data and list the substance dialog texts that a program's tables replace.
 */
#include "CommonFilesTestSupport.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

#include "CommonFilesStrings.h"
#include "OrderComparison.h"
#include "StringModule.h"
#include "SubstanceSelection.h"

namespace {

// The German texts of the module for every test of the binary.
class CCommonFilesEnvironment : public testing::Environment
{
public:
    // Runs once, before the first test of the binary, so every test sees the registered texts.
    void SetUp() override { RegisterCommonFilesStrings(); }
};

// The environment is added at namespace scope during static initialisation, so it is in place
// before the tests run; gtest takes ownership of it.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new CCommonFilesEnvironment);

} // namespace

void ExpectSameStoredOrder(const COrderDocument& expected, const COrderDocument& actual)
{
    // An empty difference text means nothing the order file holds differs; anything else is
    // printed as the failure.
    EXPECT_EQ(OrderDifference(expected, actual, OrderStore::OrderFile), "");
}

CFileSizeLimit::CFileSizeLimit(rlim_t bytes)
{
    // The limit raises SIGXFSZ, which would end the process; the write fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept for the destructor. Only the soft limit changes; the hard limit is
    // copied unchanged.
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
}

QByteArray ReadTestData(const QString& name)
{
    QFile file(QString::fromUtf8(OSR_TEST_DATA_DIR) + "/" + name);
    // A missing or unreadable file yields an empty array instead of an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ForeignSubstanceDialogTexts(const CStringTable& german, const CStringTable& english)
{
    QFile file(QStringLiteral(OSR_COMMONFILES_STRINGS_EN));
    CStringTable commonEnglish;
    // Without the English reference there is nothing to compare with, so the single returned entry
    // reports that.
    if (!file.open(QIODevice::ReadOnly) || !CStringModule::ParseTable(file.readAll(), commonEnglish))
        return {QStringLiteral("the common files' English table cannot be read")};
    QStringList foreign;
    for (const BuiltinString& string : SubstanceSelectionStrings()) {
        const QString own = QString::fromUtf8(string.text);
        if (german.Get(string.id) != own)
            foreign << QStringLiteral("%1: %2").arg(string.id).arg(german.Get(string.id));
        // An id absent from the common English table counts as foreign, whatever the program's
        // table holds.
        if (!commonEnglish.Contains(string.id) || english.Get(string.id) != commonEnglish.Get(string.id))
            foreign << QStringLiteral("%1: %2").arg(string.id).arg(english.Get(string.id));
    }
    return foreign;
}
