#pragma once
// A dialog laid out at run time: controls given by rectangles in dialog units (a quarter of
// the average character width across, an eighth of the character height down), made into
// widgets of a dialog when it is created.

#include <QString>
#include <vector>

#include "WinTypes.h"

class QWidget;

// Styles of the dialog and its controls that the layout uses.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_VCENTER = 0xC00;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;

struct DynDialogRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct DynDialogItem
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    WORD id = 0;
    QString className;
    QString title;
    WORD extra = 0;
};

class CDynDialog
{
public:
    CDynDialog() = default;
    virtual ~CDynDialog() = default;

    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    QString title;
    WORD fontSize = 8;

    void AddPushButton(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                       DWORD exStyle = 0);
    void AddDefaultButton(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                          DWORD exStyle = 0);
    void AddStatic(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                   DWORD exStyle = 0);
    void AddCheckBox(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                     DWORD exStyle = 0);
    void AddEdit(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                 DWORD exStyle = 0);
    void AddComboBox(const DynDialogRect& rect, WORD id, const QString& title = {}, DWORD extraStyle = 0,
                     DWORD exStyle = 0);

    // Any other control class ("msctls_progress32" gives a progress bar).
    void AddControl(const DynDialogRect& rect, WORD id, const char* className, const QString& title, DWORD style);

    const std::vector<DynDialogItem>& Items() const { return m_items; }

    // Sizes the dialog and creates its controls (each named by its id: ControlOf finds it).
    void CreateControls(QWidget* dialog) const;
    static QWidget* ControlOf(const QWidget* dialog, int id);

private:
    void Add(const DynDialogRect& rect, WORD id, const char* className, const QString& title, DWORD style,
             DWORD exStyle);

    std::vector<DynDialogItem> m_items;
};
