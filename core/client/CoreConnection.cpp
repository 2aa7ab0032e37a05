#include "CoreConnection.h"

#include "IOstrel32_CoreBase.h"
#include "IOstrel32_CoreCreator.h"
#include "TraceLog.h"

namespace {

const QString kVersionTail = QStringLiteral(" ;");
const QString kVersionHead = QStringLiteral("OSR(exe) ");

// The text answer of a result variable of the core; empty and false when it failed.
bool ReadText(IOstrel32_CoreBase& core, const QString& name, QString& text)
{
    Variant var;
    const HRESULT hr = core.GetResultVariable(0, name, var);
    if (FAILED(hr)) {
        OSR_WARNING("CCoreConnection: GetResultVariable(%s)=0x%08X", qUtf8Printable(name), static_cast<unsigned>(hr));
        return false;
    }
    text = var.bstr();
    return true;
}

} // namespace

CCoreConnection::CCoreConnection(IOstrel32_CoreCreator& creator) : m_creator(creator)
{
}

CCoreConnection::~CCoreConnection()
{
    Disconnect();
}

QString CCoreConnection::TrimVersion(const QString& answer)
{
    qsizetype end = answer.size();
    while (end > 0 && kVersionTail.contains(answer[end - 1]))
        --end;
    qsizetype begin = 0;
    while (begin < end && kVersionHead.contains(answer[begin]))
        ++begin;
    return answer.mid(begin, end - begin);
}

bool CCoreConnection::Connect(const QString& programFolder)
{
    Disconnect();
    m_coreVersion = m_dbVersion = QStringLiteral("0.0.0.0");
    m_programFolder = programFolder;

    m_core = m_creator.Create();
    if (!m_core) {
        OSR_WARNING("CCoreConnection: no core object (%s); registering the core",
                    qUtf8Printable(m_creator.LastError()));
        m_creator.RegisterCore(m_programFolder);
        m_registered = true;
        m_core = m_creator.Create();
    }
    if (!m_core) {
        OSR_ERROR("CCoreConnection: no core object after registration (%s)", qUtf8Printable(m_creator.LastError()));
        return false;
    }

    QString answer;
    m_coreVersion = ReadText(*m_core, QStringLiteral("Version"), answer) ? TrimVersion(answer) : QStringLiteral("?");
    // A fresh core loads its device tables only now; one busy with another client's
    // calculation refuses, and still calculates with the tables it has.
    Variant var;
    const HRESULT hr = m_core->UpdateDatabase(var);
    if (FAILED(hr))
        OSR_WARNING("CCoreConnection: UpdateDatabase=0x%08X", static_cast<unsigned>(hr));
    m_dbVersion = ReadText(*m_core, QStringLiteral("DbVersion"), answer) ? answer : QStringLiteral("?");
    return true;
}

HRESULT CCoreConnection::FollowDatabase(bool programDatabaseReopened)
{
    if (!m_core)
        return E_POINTER;
    m_reloadPending = m_reloadPending || programDatabaseReopened;
    if (m_reloadPending) {
        Variant var;
        const HRESULT hr = m_core->UpdateDatabase(var);
        if (FAILED(hr)) {
            OSR_WARNING("CCoreConnection: UpdateDatabase=0x%08X after the device database was replaced",
                        static_cast<unsigned>(hr));
            return hr;
        }
        m_reloadPending = false;
    }
    QString answer;
    m_dbVersion = ReadText(*m_core, QStringLiteral("DbVersion"), answer) ? answer : QStringLiteral("?");
    return S_OK;
}

void CCoreConnection::Disconnect()
{
    m_core.reset();
    m_reloadPending = false;
    if (m_registered) {
        m_creator.UnregisterCore(m_programFolder);
        m_registered = false;
    }
}
