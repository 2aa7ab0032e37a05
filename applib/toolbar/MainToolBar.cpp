#include "MainToolBar.h"

#include <QAction>
#include <QHash>
#include <QImageReader>
#include <QPixmap>

#include "ResourceStrings.h"

CMainToolBar::CMainToolBar(QWidget* parent) : CDynamicToolBar(parent)
{
    setObjectName(QStringLiteral("mainToolBar"));
}

QIcon CMainToolBar::LoadIcon(int iconId)
{
    // Each icon file is read once: the program, its window and its pages ask for the same.
    // Kept to the end of the process, never destroyed after the application object.
    static auto* const loaded = new QHash<int, QIcon>;
    const auto found = loaded->constFind(iconId);
    if (found != loaded->constEnd())
        return *found;
    // Read as PNG or XPM, the two formats the programs' icons come in and Qt reads without
    // plug-ins: a name without suffix would have the icon look up its type in the MIME
    // database, and a reader that may guess loads every image format plug-in to ask.
    QImage image;
    for (const char* format : {"PNG", "XPM"}) {
        QImageReader reader(QStringLiteral(":/icon/%1").arg(iconId), format);
        reader.setAutoDetectImageFormat(false);
        if (reader.read(&image))
            break;
    }
    const QIcon icon(QPixmap::fromImage(image));
    loaded->insert(iconId, icon);
    return icon;
}

void CMainToolBar::Build(const std::vector<PageCommand>& commands)
{
    QList<ToolBarButtonInfo> buttons;
    for (const PageCommand& command : commands) {
        ToolBarButtonInfo button;
        button.commandId = command.CommandId;
        button.label = LoadResString(static_cast<unsigned>(command.TextId));
        button.text = button.label;
        button.icon = LoadIcon(command.IconId);
        button.checkGroup = command.Checkable;
        button.separatorBefore = command.SeparatorBefore;
        buttons.append(button);
    }
    SetButtons(buttons, commands.empty() ? 0 : commands.front().CommandId,
               commands.empty() ? 0 : commands.back().CommandId, false);
    setIconSize(kImageSize);
    for (QAction* action : actions())
        if (QWidget* widget = widgetForAction(action); widget && !action->isSeparator())
            widget->setMinimumSize(kButtonSize);
    adjustSize();
}

QWidget* CMainToolBar::GetButtonWidget(int commandId) const
{
    QAction* action = GetButton(commandId);
    return action ? widgetForAction(action) : nullptr;
}
