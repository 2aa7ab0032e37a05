#pragma once
// The pages of a transmitter model, created by a plug-in inside the program's transmitter
// page. The order of the virtual operations is shared with the plug-ins; no virtual
// destructor: the extension that created a module deletes it.

class CDialogPage;
class QWidget;

class CPageModule
{
public:
    // The rectangle is in the parent's client coordinates. The result is not used.
    virtual int CreatePages(QWidget* parent, int left, int top, int right, int bottom) = 0;
    virtual void DestroyPages() = 0;
    virtual int GetPageCount() = 0;
    // The page of the slot, or null.
    virtual CDialogPage* GetPage(int index) = 0;

    // The window the pages are created in; set by CreatePages.
    QWidget* parentWindow = nullptr;

protected:
    ~CPageModule() = default;
};
