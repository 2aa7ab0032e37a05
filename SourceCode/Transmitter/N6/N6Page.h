#pragma once
// What every page of the plug-in has: the dialog page, the HART commands with their
// bindings, the owning module, and the cyclic poll while the page is shown.

#include "DialogPage.h"
#include "HartPageData.h"

class CN6Transmitter;

class CN6Page : public CDialogPage, public CHartPageData
{
    Q_OBJECT
public:
    CN6Page(int templateId, CN6Transmitter* module, QWidget* parent);
    // Stops a poll of this page's record, which the driver's thread would write on.
    ~CN6Page() override;

    CN6Transmitter* Module() const { return m_module; }

    // Starts the poll when the page polls on entering (string 1025 when it cannot).
    LRESULT OnEnter(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLeave(WPARAM wParam, LPARAM lParam) override;

protected:
    CTransmitterModule* CommandModule() const override;
    // The Log page has no poll; the Linearization page polls only while it averages.
    bool m_pollOnEnter = true;

private:
    CN6Transmitter* m_module;
};
