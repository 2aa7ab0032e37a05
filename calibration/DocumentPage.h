#pragma once
// The base of the main window's pages. A page stores into the order document only what it
// loaded from that same document and conversion: the base notes, when the page fills its
// controls (WM_PAGE_SETDATA), which document and conversion they came from, and passes a
// later WM_PAGE_GETDATA on to the page only while those are still current. So a store that
// arrives after File New, Open or Read from database, or after the current conversion
// changed, is dropped instead of writing old contents into the new order.
//
// Pages implement LoadFromDocument and StoreToDocument instead of setData and getData.

#include "DialogPage.h"

class CDocumentPage : public CDialogPage
{
    Q_OBJECT
public:
    // What the page's controls depend on besides the document.
    enum class DataScope {
        Order,      // the order as a whole (order number, device)
        Conversion, // the current conversion
        Settings,   // the program's settings files, whichever order is open
    };

    explicit CDocumentPage(int templateId, DataScope scope, QWidget* parent = nullptr);

    // The document behind the pages was replaced or changed so that what any page shows
    // is out of date (New, Open, Read from database, conversions added or removed). Pages
    // loaded before store nothing until they are filled again.
    static void InvalidateLoadedData();

    // Filled from the document as it is now: a store would go to the place it came from.
    bool HoldsCurrentData() const;
    DataScope Scope() const { return m_scope; }

    // The page's window initialisation: the main window calls it once, after it created
    // all pages and before it shows the first (the results page connects the core here).
    virtual void OnInitPage() {}

    LRESULT setData() final;
    LRESULT getData() final;

protected:
    // Fill the controls from g_orderDocument.
    virtual void LoadFromDocument() = 0;
    // Write the controls into g_orderDocument; non-zero: the page wants to stay.
    virtual LRESULT StoreToDocument() = 0;
    // A further value the page's contents depend on (the substance page: which medium).
    virtual int DataKey() const { return 0; }
    // For the handler of a command that needs an access level: false (and a log line) when
    // the logged-in user's level is lower, so a hidden or disabled control reached anyway
    // does nothing.
    static bool RequireAccessLevel(int minimumLevel, const char* command);

private:
    struct Stamp
    {
        quint64 generation = 0;
        int conversion = -1;
        int key = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp CurrentStamp() const;

    DataScope m_scope;
    bool m_loaded = false;
    Stamp m_loadedStamp;
};
