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

QString CCoreConnection::FailureText(const QString& programText) const
{
    return m_refusalReason.isEmpty() ? programText : programText + QStringLiteral("\n\n") + m_refusalReason;
}

bool CCoreConnection::Connect(const QString& programFolder)
{
    Disconnect();
    m_coreVersion = m_dbVersion = QStringLiteral("0.0.0.0");
    m_programFolder = programFolder;

    m_refusalReason.clear();
    m_core = m_creator.Create();
    if (!m_core && !m_creator.RefusalReason().isEmpty()) {
        m_refusalReason = m_creator.RefusalReason();
        OSR_ERROR("CCoreConnection: the core refuses the object: %s", qUtf8Printable(m_refusalReason));
        return false;
    }
    if (!m_core) {
        OSR_WARNING("CCoreConnection: no core object (%s); registering the core",
                    qUtf8Printable(m_creator.LastError()));
        m_creator.RegisterCore(m_programFolder);
        m_registered = true;
        m_core = m_creator.Create();
    }
    if (!m_core) {
        m_refusalReason = m_creator.RefusalReason();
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

bool CCoreConnection::ReadDbVersion()
{
    QString answer;
    const bool read = ReadText(*m_core, QStringLiteral("DbVersion"), answer);
    m_dbVersion = read ? answer : QStringLiteral("?");
    return read;
}

bool CCoreConnection::HasTables() const
{
    // Another client's reload that failed leaves the revision it read and no tables.
    Variant var;
    const HRESULT hr = m_core->GetDatabaseStatus(var);
    if (FAILED(hr))
        OSR_WARNING("CCoreConnection: GetDatabaseStatus=0x%08X", static_cast<unsigned>(hr));
    return SUCCEEDED(hr) && var.i4() == 1;
}

HRESULT CCoreConnection::FollowDatabase(const std::function<std::optional<DatabaseStateName>()>& programState)
{
    if (!m_core)
        return E_POINTER;
    // An update that lands while the core reloads is followed by the next attempt.
    constexpr int kReloads = 3;
    for (int reloads = 0;;) {
        const std::optional<DatabaseStateName> state = programState();
        if (!state) {
            OSR_WARNING("CCoreConnection: the program cannot read its device database");
            return E_FAIL;
        }
        if (!m_reloadPending && ReadDbVersion() && m_dbVersion == state->Revision && state->Content == m_coreContent &&
            HasTables())
            return S_OK;
        if (reloads == kReloads)
            break;
        ++reloads;
        m_reloadPending = true;
        Variant var;
        const HRESULT hr = m_core->UpdateDatabase(var);
        if (FAILED(hr)) {
            OSR_WARNING("CCoreConnection: UpdateDatabase=0x%08X to follow revision %s", static_cast<unsigned>(hr),
                        qUtf8Printable(state->Revision));
            return hr;
        }
        m_reloadPending = false;
        // What the database held while the core loaded, unless it changed meanwhile: the next
        // read tells. Without a fingerprint the revision the core read decides.
        m_coreContent = state->Content;
        ReadDbVersion();
        if (state->Content.isEmpty()) {
            if (m_dbVersion == state->Revision)
                return S_OK;
            if (reloads == kReloads)
                break;
        }
    }
    OSR_WARNING("CCoreConnection: the core's tables stay of another state than the program's database (revision "
                "%s)",
                qUtf8Printable(m_dbVersion));
    return E_FAIL;
}

void CCoreConnection::Disconnect()
{
    m_core.reset();
    m_reloadPending = false;
    m_coreContent.clear();
    if (m_registered) {
        m_creator.UnregisterCore(m_programFolder);
        m_registered = false;
    }
}
