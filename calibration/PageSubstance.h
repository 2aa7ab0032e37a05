#pragma once
// The substance page: the operating medium or the reference medium of the current
// conversion, whichever the main window chose with SelectedMedium before showing it.

#include "DocumentPage.h"

class QLabel;

class CPageSubstance : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 103;

    explicit CPageSubstance(QWidget* parent = nullptr);

    // 0: operating medium, 1: reference medium.
    int SelectedMedium = 0;

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
    // The contents belong to the medium they were loaded for.
    int DataKey() const override { return SelectedMedium; }

private:
    QLabel* m_label = nullptr;
};
