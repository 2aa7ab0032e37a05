#pragma once
// The N6 transmitter module: its eight pages, the login into the device with command 166,
// and reading and writing all pages.

#include <QPointer>
#include <QString>
#include <array>
#include <mutex>
#include <vector>

#include "TransmitterModule.h"

class CN6Page;
class CHartCommand;
struct HartHeldBackField;

// The pages in the module's order, which is also the order they are bound, read and written in.
enum N6PageRole : int {
    N6_PAGE_DEVICE,
    N6_PAGE_PROCESS_CONDITIONS,
    N6_PAGE_OUTPUT_VALUES,
    N6_PAGE_OUTPUT_LIMITS,
    N6_PAGE_TEST,
    N6_PAGE_LINEARIZATION,
    N6_PAGE_FACTORY,
    N6_PAGE_LOG,
    N6_PAGE_ROLES
};

class CN6Transmitter : public CTransmitterModule
{
public:
    static constexpr int kPageSlots = 8;
    static constexpr std::uint8_t kDeviceType = 230;
    static constexpr std::uint8_t kLoginCommand = 166;
    static constexpr std::uint8_t kLogoutProtection = 0x7B;
    // Writes the device's identity, its unique id with it.
    static constexpr std::uint8_t kIdentityCommand = 155;

    CN6Transmitter();
    // Deletes the driver (and its poll thread); the host destroyed the pages before.
    ~CN6Transmitter() override;

    int CreatePages(QWidget* parent, int left, int top, int right, int bottom) override;
    void DestroyPages() override;
    int GetPageCount() override;
    CDialogPage* GetPage(int index) override;
    int Connect(CHartPort* lent) override;
    // The pages forget the device as for another one and the driver goes with its poll: without
    // one the pages send nothing. Connect makes a new one.
    void DeviceNotServed() override;
    // The Test page's loop test ends on the device; the pages stay as they are.
    void EndDeviceWork() override;
    void Logout() override;
    void ReadAll(QWidget* page) override;
    void WriteAll(QWidget* page) override;
    BOOL GetSupportedDeviceTypes(const std::uint8_t** types, int* count) override;
    // Writes the line, then tells the Log page (posted: the poll thread logs too).
    void Log(const QString& text) override;

    CN6Page* Page(N6PageRole role) const { return m_pages[role]; }
    // From the moment another device is identified until its boxes are closed: nothing polled
    // reaches a page meanwhile.
    bool ChangingDevice() const { return m_deviceChanges > 0; }
    // The order document's access level, 0 without a document.
    int AccessLevel() const;

    // The Log page's text kept over a re-creation of the pages.
    QString keptLogText;

private:
    // Command 166 with the protection level and the code of the level; nothing is sent
    // when the driver does not describe it or the configuration has no such code.
    void SendLogin(std::uint8_t protection, int codeLevel);
    // Box 1018; after a run cut short, the records not run are counted apart (notRunText says
    // what became of them: not read, or not sent), and a run cut short by a hung-up line says
    // so first.
    void ShowFailureBox(int queued, int failed, int notRun, unsigned notRunText) const;
    // The device took the identity written: it is the same device at the address that makes up.
    void TakeWrittenIdentity(const CHartCommand& record);
    // Names the changes the pages dropped with the device, not sent.
    void ShowDroppedBox(QStringList dropped) const;
    // Every page forgets the device and ends its work of it, showing nothing; the labels of the
    // changes dropped.
    QStringList ForgetDevice();
    // Once every page is done with the device before: what became of their work, then the
    // changes dropped.
    void TellDeviceForgotten(const QStringList& dropped);

    // Counts the device changes under way; one change can come while the boxes of another are open.
    class CDeviceChange
    {
    public:
        explicit CDeviceChange(CN6Transmitter& module) : m_module(module) { ++m_module.m_deviceChanges; }
        ~CDeviceChange() { --m_module.m_deviceChanges; }
        CDeviceChange(const CDeviceChange&) = delete;
        CDeviceChange& operator=(const CDeviceChange&) = delete;

    private:
        CN6Transmitter& m_module;
    };

    std::array<CDialogPage*, kPageSlots> m_pageList{};
    std::array<CN6Page*, N6_PAGE_ROLES> m_pages{};
    // The unique id (long address) command 0 found for the device the pages were read from.
    std::array<std::uint8_t, 5> m_deviceAddress{};
    bool m_deviceKnown = false;
    // The last device found was none the module serves.
    bool m_unservedBefore = false;
    int m_deviceChanges = 0;
    std::mutex m_logPageMutex;
    CN6Page* m_logPage = nullptr; // behind m_logPageMutex
};
