#pragma once
// The conversions page: the conversions of the order and the current conversion's operating data.

#include "DocumentPage.h"

class CPageCalculation : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 107;

    explicit CPageCalculation(QWidget* parent = nullptr);

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
};
