#pragma once
// The settings page: language, production database connection and program settings.

#include "DocumentPage.h"

class CPageConfig : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 108;

    explicit CPageConfig(QWidget* parent = nullptr);

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
};
