#pragma once
// The results page: the calculation of the current conversion and its results.

#include "DocumentPage.h"

class CPageResults : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 131;

    explicit CPageResults(QWidget* parent = nullptr);

    // Empties the two per-point message lists (a new or newly loaded order).
    void ClearPointMessages();

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
};
