// Draws the logo of the shipped report templates at build time: a metering tube with its
// float beside the product name, 600 x 180 pixels, 24 bits (printed at 300 dpi).
//   make_report_logo <out.bmp>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "DibSection.h"

namespace {

const QColor kBlue(0, 70, 140);
const QColor kLightBlue(120, 170, 220);

void DrawTube(QPainter& painter)
{
    // The conical tube: narrow at the bottom, wide at the top.
    QPainterPath tube;
    tube.moveTo(40, 20);
    tube.lineTo(110, 20);
    tube.lineTo(95, 160);
    tube.lineTo(55, 160);
    tube.closeSubpath();
    QLinearGradient glass(40, 0, 110, 0);
    glass.setColorAt(0, kLightBlue.lighter(130));
    glass.setColorAt(0.5, Qt::white);
    glass.setColorAt(1, kLightBlue);
    painter.setPen(QPen(kBlue, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(glass);
    painter.drawPath(tube);

    // Scale marks on the right edge.
    painter.setPen(QPen(kBlue, 3));
    for (int y = 40; y <= 140; y += 20)
        painter.drawLine(QPointF(103 - (y - 20) * 15.0 / 140, y), QPointF(90 - (y - 20) * 15.0 / 140, y));

    // The float: a disc with a cone below it.
    QPainterPath floatBody;
    floatBody.moveTo(52, 78);
    floatBody.lineTo(98, 78);
    floatBody.lineTo(92, 90);
    floatBody.lineTo(75, 118);
    floatBody.lineTo(58, 90);
    floatBody.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    painter.drawPath(floatBody);
}

void DrawName(QPainter& painter)
{
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(88);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(kBlue);
    painter.drawText(QRect(140, 10, 460, 110), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OSTREL"));

    painter.setPen(QPen(kLightBlue, 6));
    painter.drawLine(145, 128, 585, 128);

    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(30);
    painter.setFont(line);
    painter.setPen(kBlue);
    painter.drawText(QRect(145, 134, 450, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("flow  \u00b7  calibration"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_report_logo <out.bmp>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImage image(600, 180, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DrawTube(painter);
        DrawName(painter);
    }
    CDibSection bitmap;
    if (!bitmap.SetBitmapFromImage(image) || !bitmap.SaveBmpFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_report_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
