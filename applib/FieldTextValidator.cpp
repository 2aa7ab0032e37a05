/*
 * Implements the field gate. validate composes the input to form C while keeping the caret in
 * place, refuses a character that FitsCp1252 rejects and shows the reason as a tip, and otherwise
 * checks the length in the stored form. Composed and Refusal also serve CFieldTextEdit and the
 * chosen-text functions, which name the field in a message box instead. SetFieldText installs or
 * updates the gate on a line edit or on the edit of a combo box.
 */
#include "FieldTextValidator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>

#include "ApplibStringIds.h"
#include "Notifier.h"
#include "ResourceStrings.h"
#include "TextCodec.h"

CFieldTextValidator::CFieldTextValidator(Text fieldName, QObject* parent)
    : QValidator(parent), m_fieldName(std::move(fieldName))
{
}

void CFieldTextValidator::SetMaxLength(int length, std::function<QString(const QString&)> storedForm)
{
    m_maxLength = length;
    m_storedForm = std::move(storedForm);
}

QValidator::State CFieldTextValidator::validate(QString& input, int& pos) const
{
    const QString composed = Composed(input);
    if (composed != input) {
        // The caret is recomputed by composing the text left of it: "u", a combining diaeresis and
        // "x" with pos 2 become "üx" with pos 1.
        pos = static_cast<int>(Composed(input.left(pos)).size());
        input = composed;
    }
    const QString reason = Refusal(input);
    if (!reason.isEmpty()) {
        // The tip shows only when the validator's parent is a widget, as it is for the gates
        // SetFieldText makes.
        if (auto* field = qobject_cast<QWidget*>(parent()))
            ShowReason(field, reason);
        return Invalid;
    }
    // Too long yields Invalid, not Intermediate, so the edit rejects the change that would
    // overflow.
    return Fits(input) ? Acceptable : Invalid;
}

QString CFieldTextValidator::Composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString CFieldTextValidator::Refusal(const QString& text) const
{
    // The text is tested per code point, so a character beyond the Basic Multilingual Plane is
    // checked whole, not as two surrogates. The first refused character ends the search.
    for (const char32_t character : text.toUcs4()) {
        if (!FitsCp1252(QString::fromUcs4(&character, 1))) {
            // Without a field name, "%1" is filled with an empty string.
            const QString name = m_fieldName ? m_fieldName() : QString();
            return (m_reasonText ? m_reasonText() : LoadResString(IDS_TEXT_OUTSIDE_WINDOWS_1252)).arg(name);
        }
    }
    return {};
}

bool CFieldTextValidator::Fits(const QString& text) const
{
    // The length is counted in UTF-16 units of the stored form: with limit 8 and a storedForm
    // adding 3 characters, 5 remain for the text itself.
    return m_maxLength <= 0 || (m_storedForm ? m_storedForm(text) : text).size() <= m_maxLength;
}

QString CFieldTextValidator::NameOfLabel(const QString& label)
{
    QString name = label;
    // Removes each ampersand not followed by another, so "&&" keeps one "&" and "&Name:" becomes
    // "Name:".
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    // Every trailing colon goes and the text is trimmed again: "Name :" becomes "Name".
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

CFieldTextValidator::Text CFieldTextValidator::LabelText(unsigned textId)
{
    // The id is captured and the string is loaded each time the name is asked, so the name follows
    // the language of that moment.
    return [textId] { return NameOfLabel(LoadResString(textId)); };
}

void CFieldTextValidator::ShowReason(QWidget* field, const QString& reason)
{
    QApplication::beep();
    // A hidden field gets only the beep.
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
}

CFieldTextValidator* FieldTextOf(const QLineEdit* edit)
{
    // This is also nullptr when the edit's validator is of another kind.
    return edit ? qobject_cast<CFieldTextValidator*>(const_cast<QValidator*>(edit->validator())) : nullptr;
}

CFieldTextValidator* SetFieldText(QLineEdit* edit, CFieldTextValidator::Text fieldName, int maxLength)
{
    CFieldTextValidator* gate = FieldTextOf(edit);
    // An existing gate keeps its reason text and only gets the new name. A new gate has the edit
    // as parent and goes with it.
    if (gate) {
        gate->SetFieldName(std::move(fieldName));
    } else {
        gate = new CFieldTextValidator(std::move(fieldName), edit);
        edit->setValidator(gate);
    }
    // This also drops any storedForm given earlier.
    gate->SetMaxLength(maxLength);
    // The edit's own limit is set only for a positive width; 0 leaves it as it was.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return gate;
}

CFieldTextValidator* SetFieldText(QComboBox* combo, CFieldTextValidator::Text fieldName, int maxLength)
{
    // A combo box without a line edit gets no gate and yields nullptr.
    return combo->lineEdit() ? SetFieldText(combo->lineEdit(), std::move(fieldName), maxLength) : nullptr;
}

bool FieldTakesChosenText(const QLineEdit* edit, const QString& text)
{
    // An edit without a gate takes any text.
    if (const CFieldTextValidator* gate = FieldTextOf(edit)) {
        const QString reason = gate->Refusal(CFieldTextValidator::Composed(text));
        if (!reason.isEmpty()) {
            GetNotifier().MessageBox(reason, LoadResString(IDS_ERROR), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

bool PutChosenText(QLineEdit* edit, const QString& text)
{
    if (!FieldTakesChosenText(edit, text))
        return false;
    // The form that was checked is the form that is put.
    edit->setText(CFieldTextValidator::Composed(text));
    return true;
}
