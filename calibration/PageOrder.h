#pragma once
// The order page: the order's numbers, customer and the texts of the order.

#include "DocumentPage.h"

class CPageOrder : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 104;

    explicit CPageOrder(QWidget* parent = nullptr);

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
};
