/*
 * Builds the fixed-width notice window with absolutely placed children: a wrapped paragraph, a
 * sentence with its link, a second paragraph and sentence with a link, then the drawn picture. A
 * running shift adds the extra height of wrapped paragraphs to every later y position, to the
 * window height and to the picture. AddLabel and AddLink create the children; AddLink hides a link
 * that reports no address.
 */
#include "Form1.h"

#include "HyperLinkStatic.h"
#include "PreviewPicture.h"

namespace {

// The families are tried in order, with a sans-serif style hint as the last resort, at 11 pixels
// whatever the screen's DPI.
QFont FormFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace

TForm1::TForm1(const QString& webAddress, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("OSTREL 4 Preview"));
    setGeometry(192, 116, 696, 480);
    setFont(FormFont());
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);

    // Positions as designed; where this system's font needs more room than the original, a
    // long text wraps and what follows moves down, a link moves right of its text.
    int shift = 0;
    // The lambda captures shift by reference, so each later row sees the growth of earlier ones.
    auto addNotice = [&](const char* name, int y, const QString& text) {
        QLabel* label = AddLabel(name, {24, y + shift}, text);
        label->setWordWrap(true);
        // The width is 696 - 48 = 648 here, leaving a 24-pixel margin on each side, because
        // setGeometry already ran.
        label->setFixedWidth(width() - 48);
        label->adjustSize();
        // A one-line label 13 pixels high adds nothing; a label wrapping to two lines (26 pixels)
        // pushes everything below it down by 13.
        shift += label->height() - 13;
    };
    auto addLinkRow = [&](const char* name, const char* linkName, int y, const QString& text) {
        QLabel* label = AddLabel(name, {24, y + shift}, text);
        // The link starts at x 280 or 8 pixels right of its sentence, whichever is further, so a
        // long sentence cannot run into it.
        return AddLink(linkName, {std::max(280, label->geometry().right() + 8), y + shift}, webAddress);
    };
    addNotice("Label1", 24,
              QString::fromUtf8("OSTREL 4 wird erst gegen Ende des vierten Quartals 2004 zur Verfügung stehen, "
                                "bis dahin nutzten Sie bitte weiterhin die Version 3.3."));
    m_label3 =
        addLinkRow("Label2", "Label3", 48, QString::fromUtf8("Updates für OSTREL 3.3 erhalten Sie im Internet:"));
    addNotice("Label4", 72,
              QStringLiteral("OSTREL 4 will be available within the fourth quarter of 2004, please keep using "
                             "version 3.3 until then."));
    m_label6 = addLinkRow("Label5", "Label6", 96, QStringLiteral("Updates for OSTREL 3.3 are available online:"));
    // This runs after both rows, once shift is final; two paragraphs that each wrap to two lines
    // give 480 + 26 = 506.
    setFixedSize(696, 480 + shift);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // The picture keeps its designed offset below the rows, moved down by the same shift.
    image->setGeometry(136, 128 + shift, 425, 305);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(QPixmap::fromImage(CPreviewPicture::Draw()));
}

QLabel* TForm1::AddLabel(const char* name, const QPoint& position, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->move(position);
    label->adjustSize();
    return label;
}

CHyperLinkStatic* TForm1::AddLink(const char* name, const QPoint& position, const QString& webAddress)
{
    auto* link = new CHyperLinkStatic(this);
    link->setObjectName(QString::fromLatin1(name));
    link->setText(webAddress);
    QFont font = FormFont();
    font.setUnderline(true);
    link->setFont(font);
    QPalette colors = link->palette();
    colors.setColor(QPalette::Window, Qt::white);
    colors.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(colors);
    link->setCursor(Qt::PointingHandCursor);
    link->SetURL(webAddress);
    link->move(position);
    // The size is taken after the text and the underlined font are set, so it fits them.
    link->adjustSize();
    // Without an address there is nothing to link to: the sentence stands alone.
    link->setHidden(!link->HasAddress());
    return link;
}
