#pragma once
// The results page of the selection wizard: every showing runs the selection calculation
// and lists the devices found in their class colours; choosing one writes it into the
// order. The page holds the connection to the calculation core for the whole run of the
// program.

#include <memory>

#include "DialogPage.h"

class CHtmlLabel;
class CResultListCtrl;
class CSelectionRun;
class IOstrel32_CoreCreator;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

class CPageResults : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 132;
    enum {
        IDC_RESULTS = 1043,
        IDC_STATUS = 1049,
        IDC_SHOW_ALL = 1073,
        IDC_LEGEND_USABLE = 1076,
        IDC_LEGEND_CHECK = 1077,
        IDC_LEGEND_NOT_USABLE = 1078,
        IDC_HELP = 1079
    };

    // Connects the core from the program folder, with the device database closed meanwhile
    // (the core opens the same file). When the database does not open again the user is
    // told and the program asked to quit; Initialised() is then false.
    CPageResults(IOstrel32_CoreCreator& creator, QWidget* parent = nullptr);
    ~CPageResults() override;

    bool Initialised() const { return m_initialised; }

    // A new selection run for the order's medium and the chosen families.
    LRESULT setData() override;
    // Forgets the chosen row; the page is always left.
    LRESULT getData() override;

    QWidget* Control(int id) const;
    CResultListCtrl* ResultList() const { return m_list; }
    CSelectionRun& Run() { return *m_run; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillResultList(bool hide, bool calledByRun);
    void OnShowAll();
    void OnItemSelected();
    void OnRightClick(const QPoint& position);
    void OnHelp();

    std::unique_ptr<CSelectionRun> m_run;
    CResultListCtrl* m_list = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_showAll = nullptr;
    CHtmlLabel* m_legends[3] = {};
    QPushButton* m_help = nullptr;
    bool m_initialised = false;
};
