#pragma once
// The one gate of every text typed into a field that a file, a database, a print or a mail
// keeps. Those keep texts as Windows-1252, one byte a character, in fields of a fixed width:
// a character the field cannot hold is refused where it is typed, pasted or dropped, with the
// reason shown at the field and naming it; a decomposed character ("u" and a combining
// diaeresis) is taken composed ("ü"); and the field takes no more characters than it keeps.
// The reason shows as a tip beside the field: no window opens and nothing waits for an
// answer, so an editor that goes away meanwhile (a grid's cell editor) takes nothing with it.

#include <QValidator>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

class CFieldTextValidator : public QValidator
{
    Q_OBJECT
public:
    using Text = std::function<QString()>;

    // fieldName is asked when a reason shows, in the language of that moment.
    explicit CFieldTextValidator(Text fieldName, QObject* parent = nullptr);

    void SetFieldName(Text fieldName) { m_fieldName = std::move(fieldName); }
    // The characters the field keeps (0: no limit), counted in the form it is stored in: the
    // text itself, or what storedForm makes of it (a unit name gets its prefix).
    void SetMaxLength(int length, std::function<QString(const QString&)> storedForm = {});
    int MaxLength() const { return m_maxLength; }
    // The reason's text with "%1" for the field's name; text 60040 of the program's strings
    // when none is given.
    void SetReasonText(Text reasonText) { m_reasonText = std::move(reasonText); }

    // Composes the text; refuses it (Invalid) when the field cannot hold a character of it
    // or it is longer than the field, and shows the reason for a character at the field.
    State validate(QString& input, int& pos) const override;

    // The text with its decomposed characters composed (Unicode form C).
    static QString Composed(const QString& text);
    // Why the field cannot hold the (composed) text, naming the field; empty when it can.
    QString Refusal(const QString& text) const;
    // Whether the text, as the field stores it, fits the field's width.
    bool Fits(const QString& text) const;
    // The name of a field from the text of its label: without its mnemonic and closing colon.
    static QString NameOfLabel(const QString& label);
    // A name that asks the label's text (by its number) when the reason shows.
    static Text LabelText(unsigned textId);
    // A tip beside the field, with the warning sound; it goes with the next key or click.
    static void ShowReason(QWidget* field, const QString& reason);

private:
    Text m_fieldName;
    Text m_reasonText;
    int m_maxLength = 0;
    std::function<QString(const QString&)> m_storedForm;
};

// Puts a single-line edit (or the edit of a combo box that takes typed text) under the gate:
// its validator made or, when it has one, given the new name and width; returned.
CFieldTextValidator* SetFieldText(QLineEdit* edit, CFieldTextValidator::Text fieldName, int maxLength = 0);
CFieldTextValidator* SetFieldText(QComboBox* combo, CFieldTextValidator::Text fieldName, int maxLength = 0);
// The gate of an edit, or nullptr.
CFieldTextValidator* FieldTextOf(const QLineEdit* edit);

// A text given to a field other than by typing (chosen in a file dialog): composed and shown
// when the field can hold it; otherwise a box names the field and the field keeps its text.
// Only for a field that stays while the box is open (not a grid's cell editor).
bool PutChosenText(QLineEdit* edit, const QString& text);
// Whether the field can hold a text given other than by typing (composed); when it cannot, a
// box names the field.
bool FieldTakesChosenText(const QLineEdit* edit, const QString& text);
