/*
 * Builds the four labelled parts of the status bar and fills them from the global order document:
 * the user name, the access level, the current conversion and a free message. The first three
 * parts get fixed widths worked out from cumulative right edges, and the message part stretches
 * over the rest. CombineMessage keeps a message's fixed text in front of the first " -- " and
 * swaps only what follows it.
 */
#include "MainStatusBar.h"

#include <QLabel>

#include "CalibrationStringIds.h"
#include "FixedText.h"
#include "ModuleText.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"

namespace {
const QString kAdditionSeparator = QStringLiteral(" -- ");
// The right edges of parts 0 to 2; the message part takes the rest.
constexpr int kPartRightEdges[] = {150, 300, 550};
} // namespace

CMainStatusBar::CMainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // left holds the previous part's right edge, so each width is a difference: 150, then
    // 300−150=150, then 550−300=250.
    int left = 0;
    for (int part = 0; part < kPartCount; ++part) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("statusPart%1").arg(part));
        label->setFrameShape(QFrame::Panel);
        // Only the conversion part, part 2, is raised; the others are sunken.
        label->setFrameShadow(part == 2 ? QFrame::Raised : QFrame::Sunken);
        label->setIndent(3);
        if (part < 3) {
            label->setFixedWidth(kPartRightEdges[part] - left);
            left = kPartRightEdges[part];
            addWidget(label);
        } else {
            // The message part gets stretch factor 1 and so takes every pixel the three fixed
            // parts leave.
            addWidget(label, 1);
        }
        m_parts[part] = label;
    }
}

void CMainStatusBar::Init()
{
    ShowUser();
    ShowAccessLevel();
    ShowConversion();
    SetMessageText(QString(), 0);
}

void CMainStatusBar::ShowUser()
{
    m_parts[0]->setText(LoadResFilled(IDS_USER_NAME_STATUS, {GetFixedText(g_orderDocument.UserName)}));
}

void CMainStatusBar::ShowAccessLevel()
{
    const int level = g_orderDocument.AccessLevel;
    // Levels 0 to 2 pick the string id that many steps after IDS_ACCESS_NORMAL, so level 2 uses
    // IDS_ACCESS_NORMAL + 2; any level outside that range shows the level-0 text.
    const QString levelText =
        LoadResString(IDS_ACCESS_NORMAL + static_cast<unsigned>(level >= 0 && level <= 2 ? level : 0));
    m_parts[1]->setText(LoadResFilled(IDS_ACCESS_STATUS, {levelText}));
}

void CMainStatusBar::ShowConversion()
{
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    QString text;
    if (!calculation)
        text = LoadResString(IDS_NO_CONVERSION_SELECTED);
    else if (const QString name = GetFixedText(calculation->Name); !name.isEmpty())
        text = LoadResFilled(IDS_CONVERSION_STATUS, {name});
    else
        text = LoadResFilled(IDS_CONVERSION_NUMBER_STATUS, {QString::number(g_orderDocument.CurrentCalculation + 1)});
    m_parts[2]->setText(text);
}

QString CMainStatusBar::CombineMessage(const QString& current, const QString& text, int append)
{
    if (!append)
        return text;
    QString result = current;
    // Example: current "Lesen -- 3 %" with text "4 %" gives "Lesen -- 4 %", and with an empty text
    // gives "Lesen". A separator at index 0 is not cut, so the whole current text stays.
    if (const qsizetype at = result.indexOf(kAdditionSeparator); at > 0)
        result.truncate(at);
    if (!text.isEmpty())
        result += kAdditionSeparator + text;
    return result;
}

void CMainStatusBar::SetMessageText(const QString& text, int append)
{
    m_parts[3]->setText(CombineMessage(m_parts[3]->text(), text, append));
}

QString CMainStatusBar::GetPartText(int part) const
{
    // An index outside 0 to kPartCount−1 yields an empty string instead of touching m_parts.
    return part >= 0 && part < kPartCount ? m_parts[part]->text() : QString();
}
