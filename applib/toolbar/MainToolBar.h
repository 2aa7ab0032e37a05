#pragma once
// The tool bar of a program's main window: one large button (icon above text) per entry of
// the command list; a click sends the entry's command to the main window.

#include <vector>

#include "DynamicToolBar.h"
#include "PageCommand.h"

class CMainToolBar : public CDynamicToolBar
{
    Q_OBJECT
public:
    static constexpr QSize kButtonSize{60, 65};
    static constexpr QSize kImageSize{32, 35};

    explicit CMainToolBar(QWidget* parent = nullptr);

    // Builds the buttons once from the command list.
    void Build(const std::vector<PageCommand>& commands);
    // The button's widget (for its position on screen); nullptr for an unknown command.
    QWidget* GetButtonWidget(int commandId) const;

    // The program's icon of a resource id (":/icon/<id>"), null when there is none.
    static QIcon LoadIcon(int iconId);
};
