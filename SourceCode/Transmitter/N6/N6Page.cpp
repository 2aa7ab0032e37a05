#include "N6Page.h"

#include "HartDriver.h"
#include "N6App.h"
#include "N6Transmitter.h"
#include "Notifier.h"

namespace {
constexpr unsigned IDS_ERROR = 1021;
constexpr unsigned IDS_CYCLIC_FAILED = 1025;
} // namespace

CN6Page::CN6Page(int templateId, CN6Transmitter* module, QWidget* parent)
    : CDialogPage(templateId, parent), m_module(module)
{
}

CN6Page::~CN6Page()
{
    StopCyclic(m_module ? m_module->driver : nullptr);
}

CTransmitterModule* CN6Page::CommandModule() const
{
    return m_module;
}

LRESULT CN6Page::OnEnter(WPARAM, LPARAM)
{
    if (!m_pollOnEnter || !m_module || !m_module->driver)
        return 0;
    if (!StartCyclic(this, m_module->driver))
        GetNotifier().MessageBox(theN6App.LoadString(IDS_CYCLIC_FAILED), theN6App.LoadString(IDS_ERROR), MB_OK | MB_ICONSTOP);
    return 0;
}

LRESULT CN6Page::OnLeave(WPARAM, LPARAM)
{
    if (m_module && m_module->driver)
        StopCyclic(m_module->driver);
    return 0;
}
