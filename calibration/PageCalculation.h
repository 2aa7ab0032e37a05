#pragma once
// The conversions page: the order's conversions with the current one selected. A click on
// a conversion makes it current, a double click renames it, and "Neue Umrechnung..."
// adds one that takes over the current conversion's media and flows.

#include "ConversionList.h"
#include "DocumentPage.h"

class QPushButton;
class QTreeWidget;

// A command to a page or window: wParam is the command id.
constexpr UINT WM_COMMAND = 0x0111;

class CPageCalculation : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 107;
    static constexpr int IDC_LIST = 1053;
    // 42000 + i makes conversion i current (i up to 100); 42101 adds a conversion.
    static constexpr int ID_SELECT_CONVERSION = 42000;
    static constexpr int ID_LAST_SELECT_CONVERSION = 42100;
    static constexpr int ID_NEW_CONVERSION = 42101;

    explicit CPageCalculation(QWidget* parent = nullptr);

    void FillList();
    // The page's commands; false for any other id.
    bool OnCommand(int commandId);
    // Renames the conversion of a row (nothing for a row that is none).
    void RenameConversion(int row);

    QTreeWidget* List() const { return m_list; }
    QPushButton* NewButton() const { return m_newButton; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;

private:
    void SelectConversion(int index);
    void AddConversion();

    CConversionList m_conversions;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_newButton = nullptr;
};
