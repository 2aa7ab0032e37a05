/*
 * Builds a page without controls from a description. It copies the template id, the tool bar entry
 * and the read, write and cyclic command numbers into the base page's fields.
 */
#include "N6PlainPage.h"

#include "N6App.h"
#include "N6PageIcons.h"

CN6PlainPage::CN6PlainPage(const N6PageDescription& description, CN6Transmitter* module, QWidget* parent)
    : CN6Page(description.templateId, module, parent), m_nameId(description.nameId),
      m_name(QString::fromUtf8(description.name))
{
    m_pageInfo.commandId = description.commandId;
    m_pageInfo.icon = N6PageIcon(description.iconId);
    m_pageInfo.checkGroup = 1;
    m_pageInfo.separatorBefore = 0;
    readCommandNumbers = description.readCommands;
    writeCommandNumbers = description.writeCommands;
    cyclicCommandNumber = description.cyclicCommand;
    // Polling on entry needs a cyclic command, so a description left at cyclicCommand -1 never
    // polls, whatever pollOnEnter says.
    m_pollOnEnter = description.pollOnEnter && description.cyclicCommand >= 0;
}

QString CN6PlainPage::GetPageName(const QString&) const
{
    // A non-zero nameId is looked up anew at each call; otherwise the UTF-8 name from the
    // description is used. The language code is not consulted.
    return m_nameId != 0 ? theN6App.LoadString(m_nameId) : m_name;
}

void CN6PlainPage::BindPage()
{
    CheckListSizes();
}
