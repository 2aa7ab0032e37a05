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

std::function<void()>& AfterFollowForTesting()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void CCoreConnection::SetAfterFollowForTesting(std::function<void()> hook)
{
    AfterFollowForTesting() = std::move(hook);
}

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

bool CCoreConnection::CoreHasLoaded(const DatabaseStateName& state)
{
    if (!ReadDbVersion() || m_dbVersion != state.Revision)
        return false;
    // Without a fingerprint of its own the program goes by the revision alone.
    if (!state.Content.isEmpty()) {
        QString content;
        if (!ReadText(*m_core, QStringLiteral("DbContent"), content) || content != state.Content)
            return false;
    }
    return HasTables();
}

bool CCoreConnection::HasTables() const
{
    // Another client's reload that failed can leave the revision it read and no tables.
    Variant var;
    const HRESULT hr = m_core->GetDatabaseStatus(var);
    if (FAILED(hr))
        OSR_WARNING("CCoreConnection: GetDatabaseStatus=0x%08X", static_cast<unsigned>(hr));
    return SUCCEEDED(hr) && var.i4() == 1;
}

HRESULT CCoreConnection::FollowDatabase(const std::function<std::optional<DatabaseStateName>()>& programState)
{
    m_followed.reset();
    if (!m_core)
        return E_POINTER;
    const auto followed = [this](const DatabaseStateName& state) {
        m_followed = state;
        if (AfterFollowForTesting())
            AfterFollowForTesting()();
        return S_OK;
    };
    // An update that lands while the core reloads is followed by the next attempt.
    constexpr int kReloads = 3;
    for (int reloads = 0;; ++reloads) {
        std::optional<DatabaseStateName> state = programState();
        if (!state) {
            OSR_WARNING("CCoreConnection: the program cannot read its device database");
            return E_FAIL;
        }
        // The core serves every client: what it holds now is what it says it loaded last,
        // whoever asked for that load.
        if (CoreHasLoaded(*state))
            return followed(*state);
        if (reloads == kReloads)
            break;
        Variant var;
        const HRESULT hr = m_core->UpdateDatabase(var);
        if (FAILED(hr)) {
            OSR_WARNING("CCoreConnection: UpdateDatabase=0x%08X to follow revision %s", static_cast<unsigned>(hr),
                        qUtf8Printable(state->Revision));
            return hr;
        }
        // The core loaded what the program read, unless the database changed meanwhile: then the
        // program reads it as it is now.
        if (CoreHasLoaded(*state))
            return followed(*state);
    }
    OSR_WARNING("CCoreConnection: the core's tables stay of another state than the program's database (revision "
                "%s)",
                qUtf8Printable(m_dbVersion));
    return E_FAIL;
}

bool CCoreConnection::StillHoldsTheStateFollowed()
{
    if (!m_core || !m_followed)
        return false;
    const QString revisionFollowed = m_dbVersion;
    if (CoreHasLoaded(*m_followed))
        return true;
    OSR_WARNING("CCoreConnection: the core's tables changed during the run (revision %s, now %s)",
                qUtf8Printable(revisionFollowed), qUtf8Printable(m_dbVersion));
    return false;
}

void CCoreConnection::Disconnect()
{
    m_core.reset();
    if (m_registered) {
        m_creator.UnregisterCore(m_programFolder);
        m_registered = false;
    }
}
