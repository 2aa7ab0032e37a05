#pragma once
// A tool bar whose buttons are built at run time from descriptors, each with an icon and
// a label (the transmitter page builds the buttons of a plug-in's pages with it).

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QToolBar>

class QActionGroup;

struct ToolBarButtonInfo
{
    // The caller's object behind the button (the page); the tool bar does not read it.
    void* data = nullptr;
    int commandId = 0;
    // Not shown by the tool bar.
    QString text;
    QIcon icon;
    QString label;
    // One of a group of which one button stays pressed.
    int checkGroup = 0;
    int separatorBefore = 0;
};

class CDynamicToolBar : public QToolBar
{
    Q_OBJECT
public:
    // Only so many buttons get an image (the width of the image strip).
    static constexpr int kImageStripLength = 20;

    explicit CDynamicToolBar(QWidget* parent = nullptr);

    // Replaces all buttons; vertical stacks them top to bottom, all as wide as the widest.
    // The caller's command range (first, last) is accepted and not used.
    void SetButtons(const QList<ToolBarButtonInfo>& buttons, int firstCommandId, int lastCommandId, bool vertical);

    // The button of a command; nullptr when there is none.
    QAction* GetButton(int commandId) const;
    // The button's rectangle in the bar where the bar has room for all its buttons, which is
    // where it stands at every size that shows it; invalid when there is no such button.
    QRect GetButtonRect(int commandId);
    void CheckButton(int commandId);
    // Labels added so far, each once.
    const QStringList& GetLabels() const { return m_labels; }
    int GetButtonWidth() const { return m_buttonWidth; }
    int GetButtonHeight() const { return m_buttonHeight; }

Q_SIGNALS:
    void CommandTriggered(int commandId);

private:
    int m_buttonWidth = 32;
    int m_buttonHeight = 32;
    QStringList m_labels;
    QActionGroup* m_checkGroup = nullptr;
};
