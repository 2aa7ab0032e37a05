#pragma once
// A page of the module without controls: its dialog id, tool bar button, commands and
// cyclic command, so that connecting, reading and writing run over all eight slots.

#include <QString>
#include <initializer_list>
#include <vector>

#include "N6Page.h"

struct N6PageDescription
{
    int templateId = 0;
    int commandId = 0;
    int iconId = 0;
    // A string id of the plug-in (non-zero) or the name itself.
    unsigned nameId = 0;
    const char* name = "";
    std::vector<std::uint8_t> readCommands;
    std::vector<std::uint8_t> writeCommands;
    int cyclicCommand = -1;
    bool pollOnEnter = true;
};

class CN6PlainPage : public CN6Page
{
    Q_OBJECT
public:
    CN6PlainPage(const N6PageDescription& description, CN6Transmitter* module, QWidget* parent);

    QString GetPageName(const QString& languageCode) const override;
    void BindPage() override;

private:
    unsigned m_nameId;
    QString m_name;
};
