/*
 * Builds the two scale series dialogs in code. CNewScaleChoiceDlg offers three radio choices and
 * ends with the id of the checked one. CScaleEditSeriesDlg shows the current count read-only
 * beside an editable new count, which arrow buttons and the Up/Down keys step within the valid
 * range. Conversion must be set before Run. OnOK passes the typed count to ResizeScaleSeries and
 * closes the dialog only when that returns true.
 */
#include "ScaleSeriesDlgs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CalibrationStringIds.h"
#include "Notifier.h"
#include "NumericEdit.h"
#include "OrderRecords.h"
#include "ResourceStrings.h"
#include "ScaleSeries.h"

CNewScaleChoiceDlg::CNewScaleChoiceDlg(QWidget* parent) : QDialog(parent)
{
    // Each widget is named by its numeric id; OK and Cancel get "1" and "2", the values of IDOK
    // and IDCANCEL.
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadResString(IDS_CHOICE_CAPTION));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_CHOICE_TEXT), this));
    const std::pair<int, unsigned> choices[] = {
        {IDC_SINGLE, IDS_CHOICE_SINGLE}, {IDC_MANUAL, IDS_CHOICE_MANUAL}, {IDC_LOAD, IDS_CHOICE_LOAD}};
    int i = 0;
    for (const auto& [id, text] : choices) {
        m_choices[i] = new QRadioButton(LoadResString(text), this);
        m_choices[i]->setObjectName(QString::number(id));
        layout->addWidget(m_choices[i++]);
    }
    // The first choice is checked from the start, and radio buttons with one parent exclude each
    // other, so one choice is checked when OK is pressed.
    m_choices[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LoadResString(IDS_SCALE_OK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewScaleChoiceDlg::OnOK);
    layout->addWidget(buttons);
}

int CNewScaleChoiceDlg::Run()
{
    return exec();
}

void CNewScaleChoiceDlg::OnOK()
{
    for (const int index : {2, 1, 0}) {
        if (m_choices[index]->isChecked()) {
            // The value given to done becomes exec's result and so Run's: index 2 gives IDC_LOAD,
            // 1 gives IDC_MANUAL and 0 gives IDC_SINGLE.
            done(index == 2 ? IDC_LOAD : index == 1 ? IDC_MANUAL : IDC_SINGLE);
            return;
        }
    }
    done(IDCANCEL);
}

CScaleEditSeriesDlg::CScaleEditSeriesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadResString(IDS_SERIES_CAPTION));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_SERIES_TEXT), this), 0, 0, 1, 3);
    layout->addWidget(new QLabel(LoadResString(IDS_SERIES_CURRENT), this), 1, 0);
    m_current = new QLineEdit(this);
    m_current->setObjectName(QString::number(IDC_CURRENT));
    m_current->setReadOnly(true);
    m_current->setAlignment(Qt::AlignRight);
    layout->addWidget(m_current, 1, 1);
    layout->addWidget(new QLabel(LoadResString(IDS_SERIES_NEW), this), 2, 0);
    m_new = new CNumericEdit(this);
    m_new->setObjectName(QString::number(IDC_NEW));
    m_new->SetAllowedChars(QStringLiteral("0123456789"));
    m_new->setAlignment(Qt::AlignRight);
    layout->addWidget(m_new, 2, 1);
    // The spin buttons of the new count.
    auto* spin = new QWidget(this);
    spin->setObjectName(QString::number(IDC_SPIN));
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    for (const int delta : {+1, -1}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        button->setFixedSize(18, 12);
        // Each arrow steps the new count by its delta through Step, the same path the Up and Down
        // keys take.
        connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        spinLayout->addWidget(button);
    }
    layout->addWidget(spin, 2, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(LoadResString(IDS_SCALE_OK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(LoadResString(IDS_SCALE_CANCEL), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CScaleEditSeriesDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 3, 0, 1, 3);
}

bool CScaleEditSeriesDlg::Run()
{
    // The counts are read afresh on each Run. With no conversion the current count is 0 and the
    // proposed count is 1, the smallest valid count.
    m_currentCount = Conversion ? Conversion->ScaleCount() : 0;
    m_newCount = m_currentCount > 0 ? m_currentCount : 1;
    m_current->setText(QString::number(m_currentCount));
    m_new->setText(QString::number(m_newCount));
    m_new->setFocus();
    // The proposed count is selected so that typing replaces it.
    m_new->selectAll();
    return exec() == QDialog::Accepted;
}

void CScaleEditSeriesDlg::Step(int delta)
{
    bool ok = false;
    const int value = m_new->text().toInt(&ok);
    // Text that does not read as a number is stepped from the last count read. For example 200 + 1
    // stays 200, and an empty field with m_newCount 5 stepped down shows 4.
    m_new->setText(QString::number(std::clamp((ok ? value : m_newCount) + delta, kMinScaleSeries, kMaxScaleSeries)));
}

void CScaleEditSeriesDlg::keyPressEvent(QKeyEvent* event)
{
    // Up and Down step the count; every other key, Enter and Escape among them, keeps QDialog's
    // handling.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? +1 : -1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CScaleEditSeriesDlg::OnOK()
{
    // An empty field keeps the number read before.
    bool ok = false;
    const long long typed = m_new->text().toLongLong(&ok);
    if (ok)
        m_newCount = static_cast<int>(std::clamp<long long>(typed, -1, kMaxScaleSeries + 1));
    // A refused count or a declined shrink leaves the dialog open.
    if (ResizeScaleSeries(Conversion, m_currentCount, m_newCount))
        accept();
}
