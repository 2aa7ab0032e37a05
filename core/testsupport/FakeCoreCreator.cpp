/*
 * Implements the fake creator. Create reads the Registration switch to decide whether it hands out
 * a new CObject, logging "Create" or "Create failed" and setting LastError (plus RefusalReason
 * when Refused). RegisterCore and UnregisterCore log their command and change the registered flag
 * unless registration Fails. Each CObject forwards its calls to the shared fake and counts itself
 * in LiveObjects until it is destroyed.
 */
#include "FakeCoreCreator.h"

#include "CoreBusContract.h"

// One created object: hands every call to the fake and notes its release.
class CFakeCoreCreator::CObject : public CCoreOperationCaller
{
public:
    // The object holds a reference to the creator, so the creator must outlive every object it has
    // made.
    explicit CObject(CFakeCoreCreator& creator) : m_creator(creator) { ++m_creator.m_liveObjects; }
    ~CObject() override
    {
        --m_creator.m_liveObjects;
        // Release is logged when the object goes, so Events shows whether a program let go of its
        // core before unregistering.
        m_creator.m_events << QStringLiteral("Release");
    }
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    HRESULT Call(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var) override
    {
        // All objects share the one fake, so its switches, call count and record cover every
        // object together.
        return m_creator.m_core.Dispatch(operation, arguments, var);
    }

private:
    CFakeCoreCreator& m_creator;
};

CFakeCoreCreator::CFakeCoreCreator(CFakeCore& core, Registration registration)
    : m_core(core), m_registration(registration)
{
}

std::unique_ptr<IOstrel32_CoreBase> CFakeCoreCreator::Create()
{
    // Each Create clears the reason, so only a refusal from the latest Create leaves one.
    m_refusalReason.clear();
    if (m_registration == Registration::Refused) {
        m_events << QStringLiteral("Create failed");
        m_refusalReason = QStringLiteral("The core serves as many objects as it may; try again later.");
        m_lastError = CoreBus::CannotServeError + QStringLiteral(": ") + m_refusalReason;
        return nullptr;
    }
    const bool available =
        m_registration == Registration::NotNeeded || (m_registration == Registration::Needed && m_registered);
    if (!available) {
        m_events << QStringLiteral("Create failed");
        // The text follows the error D-Bus gives for a service name nothing provides.
        m_lastError = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: The name %1 was not provided "
                                     "by any .service files")
                          .arg(CoreBus::ServiceName);
        return nullptr;
    }
    m_events << QStringLiteral("Create");
    m_lastError.clear();
    return std::make_unique<CObject>(*this);
}

bool CFakeCoreCreator::RegisterCore(const QString& programFolder)
{
    m_events << QStringLiteral("-RegServer ") + programFolder;
    // When registration Fails, the command is still logged, but the registered flag is left as it
    // was.
    if (m_registration == Registration::Fails)
        return false;
    m_registered = true;
    return true;
}

bool CFakeCoreCreator::UnregisterCore(const QString& programFolder)
{
    m_events << QStringLiteral("-UnregServer ") + programFolder;
    if (m_registration == Registration::Fails)
        return false;
    m_registered = false;
    return true;
}
