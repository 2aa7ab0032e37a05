#include "DynamicToolBar.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QPainter>

CDynamicToolBar::CDynamicToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void CDynamicToolBar::SetButtons(const QList<ToolBarButtonInfo>& buttons, int, int, bool vertical)
{
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Images are button width × (button height + 2), the icon drawn one pixel down.
    const QSize imageSize(m_buttonWidth, m_buttonHeight + 2);
    setIconSize(imageSize);
    // The old buttons belong to the tool bar; clear() would only take them off it.
    const QList<QAction*> old = actions();
    clear();
    qDeleteAll(old);
    delete m_checkGroup;
    m_checkGroup = new QActionGroup(this);
    m_checkGroup->setExclusive(true);

    for (const ToolBarButtonInfo& info : buttons)
        if (!m_labels.contains(info.label))
            m_labels.append(info.label);

    for (qsizetype position = 0; position < buttons.size(); ++position) {
        const ToolBarButtonInfo& info = buttons[position];
        if (info.separatorBefore)
            addSeparator();
        QAction* action = addAction(info.label);
        action->setData(info.commandId);
        if (position < kImageStripLength && !info.icon.isNull()) {
            QPixmap image(imageSize);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            info.icon.paint(&painter, QRect(0, 1, m_buttonWidth, m_buttonHeight));
            painter.end();
            action->setIcon(QIcon(image));
        }
        if (info.checkGroup) {
            action->setCheckable(true);
            m_checkGroup->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, id = info.commandId] { Q_EMIT CommandTriggered(id); });
    }
    if (vertical) {
        // One column of buttons of one width, so a pressed one marks the whole column.
        int widest = 0;
        for (QAction* action : actions())
            if (QWidget* button = widgetForAction(action); button && !action->isSeparator())
                widest = qMax(widest, button->sizeHint().width());
        for (QAction* action : actions())
            if (QWidget* button = widgetForAction(action); button && !action->isSeparator())
                button->setMinimumWidth(widest);
    } else {
        adjustSize();
    }
}

QAction* CDynamicToolBar::GetButton(int commandId) const
{
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toInt() == commandId)
            return action;
    return nullptr;
}

QRect CDynamicToolBar::GetButtonRect(int commandId)
{
    QAction* action = GetButton(commandId);
    QWidget* button = action ? widgetForAction(action) : nullptr;
    if (!button)
        return {};
    // Laid out here: before the window is first shown the bar has no size of its own yet.
    layout()->setGeometry(QRect(QPoint(0, 0), sizeHint().expandedTo(size())));
    const QRect rect = button->geometry();
    layout()->setGeometry(this->rect());
    return rect;
}

void CDynamicToolBar::CheckButton(int commandId)
{
    if (QAction* action = GetButton(commandId); action && action->isCheckable())
        action->setChecked(true);
}
