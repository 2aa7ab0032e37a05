#include "Form1.h"

#include "HyperLinkStatic.h"
#include "PreviewPicture.h"

namespace {

QFont FormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace

TForm1::TForm1(const QString& webAddress, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("OSTREL 4 Preview"));
    setGeometry(192, 116, 696, 480);
    setFixedSize(696, 480);
    setFont(FormFont());
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);

    AddLabel("Label1", {24, 24},
             QString::fromUtf8("OSTREL 4 wird erst gegen Ende des vierten Quartals 2004 zur Verfügung stehen, "
                               "bis dahin nutzten Sie bitte weiterhin die Version 3.3."));
    AddLabel("Label2", {24, 48}, QString::fromUtf8("Updates für OSTREL 3.3 erhalten Sie im Internet:"));
    m_label3 = AddLink("Label3", {280, 48}, webAddress);
    AddLabel("Label4", {24, 72},
             QStringLiteral("OSTREL 4 will be available within the fourth quarter of 2004, please keep using "
                            "version 3.3 until then."));
    AddLabel("Label5", {24, 96}, QStringLiteral("Updates for OSTREL 3.3 are available online:"));
    m_label6 = AddLink("Label6", {280, 96}, webAddress);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(136, 128, 425, 305);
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
    link->SetURL(webAddress);
    QFont font = FormFont();
    font.setUnderline(true);
    link->setFont(font);
    QPalette colors = link->palette();
    colors.setColor(QPalette::Window, Qt::white);
    colors.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(colors);
    link->setCursor(Qt::PointingHandCursor);
    link->move(position);
    link->adjustSize();
    return link;
}
