/*
 * Provides an automation object that does not drive a device: it appends each accepted call as a
 * text record to a file whose path comes from a current-user registry value. Registration runs
 * once per process. Each creation reads the registry value again, so a path set with
 * SetLaserStandInFile applies to objects created afterwards. An absent or empty value makes
 * creation fail with an error text. An optional process-wide hook runs at the start of every
 * Invoke, before the call is checked or written.
 */
#include "LaserMarkingStandIn.h"

#include <QFile>

#include "AutomationObject.h"
#include "Registry.h"
#include "TextCodec.h"

namespace {

std::function<void()>& BeforeCommand()
{
    static std::function<void()> hook;
    return hook;
}

class CLaserMarkingStandIn : public IDispatchObject
{
public:
    explicit CLaserMarkingStandIn(QString path) : m_path(std::move(path)) {}

    // Accepts two call shapes only. Dispid 17 takes a string and a 32-bit integer and is written
    // as a "#text <n>" line followed by the text. Dispid 2 takes a 16-bit integer and is written
    // as a "#trigger <n>" line. Any other call returns E_INVALIDARG without touching the file.
    HRESULT Invoke(DISPID dispid, const std::vector<Variant>& arguments, Variant* result, QString* error) override
    {
        if (BeforeCommand())
            BeforeCommand()();
        QByteArray record;
        if (dispid == 17 && arguments.size() == 2 && arguments[0].vt() == VT_BSTR && arguments[1].vt() == VT_I4) {
            const std::string text = ToCp1252(arguments[0].bstr());
            record = "#text " + QByteArray::number(arguments[1].i4()) + "\n" +
                     QByteArray(text.data(), qsizetype(text.size()));
            // Makes the next record's header start on its own line; for example, text "A" with
            // number 5 gives "#text 5\nA\n".
            if (!record.endsWith('\n'))
                record += '\n';
            if (result)
                *result = Variant::FromI2(0);
        } else if (dispid == 2 && arguments.size() == 1 && arguments[0].vt() == VT_I2) {
            record = "#trigger " + QByteArray::number(arguments[0].i2()) + "\n";
        } else {
            if (error)
                *error = QStringLiteral("Member not found: %1").arg(dispid);
            return E_INVALIDARG;
        }
        // The file is opened in append mode on every call, so records from several objects follow
        // call order and nothing stays open between calls.
        QFile file(m_path);
        // A short write also counts as failure and returns E_FAIL with Qt's error string.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(record) != record.size()) {
            if (error)
                *error = QStringLiteral("The marking system cannot write %1: %2").arg(m_path, file.errorString());
            return E_FAIL;
        }
        return S_OK;
    }

private:
    QString m_path;
};

} // namespace

void RegisterLaserMarkingStandIn()
{
    // The static initialiser makes the registration happen on the first call only, however often
    // the function is called.
    static const bool registered = [] {
        RegisterAutomationClass(
            QStringLiteral("Foba.Document"), [](QString* error) -> std::unique_ptr<IDispatchObject> {
                const auto path =
                    CRegistry::ReadString(RegistryRoot::CurrentUser, kLaserStandInKey, kLaserStandInFileValue);
                // An absent or empty path means there is no marking system, so the factory returns
                // null with an error text.
                if (!path || path->isEmpty()) {
                    if (error)
                        *error = QStringLiteral("Invalid class string: Foba.Document");
                    return nullptr;
                }
                return std::make_unique<CLaserMarkingStandIn>(*path);
            });
        return true;
    }();
    (void)registered;
}

bool SetLaserStandInFile(const QString& path)
{
    // An empty path deletes the value rather than storing an empty string.
    if (path.isEmpty())
        return CRegistry::DeleteValue(RegistryRoot::CurrentUser, kLaserStandInKey, kLaserStandInFileValue);
    return CRegistry::WriteString(RegistryRoot::CurrentUser, kLaserStandInKey, kLaserStandInFileValue, path);
}

void SetLaserStandInBeforeCommand(std::function<void()> hook)
{
    BeforeCommand() = std::move(hook);
}
