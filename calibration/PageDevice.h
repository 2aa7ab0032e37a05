#pragma once
// The device page: the choice of the device, feature by feature.

#include "DocumentPage.h"

class CPageDevice : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 106;

    explicit CPageDevice(QWidget* parent = nullptr);

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
};
