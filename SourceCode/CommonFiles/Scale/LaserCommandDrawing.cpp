/*
 * Draws a laser's text commands as a preview image of one field for the screen. Comment lines
 * starting with '#' are dropped, and the rest is split at '*' into items. Each item either sets
 * the pen position, draws a line from it, marks a centre cross, or, with the item after it, places
 * a text. Coordinates are millimetres with y up and the origin in the field's centre.
 */
#include "LaserCommandDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRegularExpression>
#include <QStringList>

#include "NumberText.h"
#include "TextCodec.h"

namespace {

QPointF PointOf(const QString& text)
{
    // Anything but exactly two comma-separated parts gives the point (0,0).
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return {};
    return {LeadingDouble(parts[0].trimmed().toStdString()), LeadingDouble(parts[1].trimmed().toStdString())};
}

// "name=value" of a text field's attributes ("ho=3.50 fl po=1.00,2.00 wi=270 fbe=9.00").
QString Attribute(const QString& attributes, const QString& name)
{
    // The name must start the text or follow whitespace, so "po" does not match inside another
    // name; the value runs to the next whitespace.
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(name));
    const QRegularExpressionMatch match = pattern.match(attributes);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QImage DrawLaserCommandText(const std::string& commands, int fieldWidth, int fieldHeight, double pixelsPerMillimetre)
{
    // The field's size comes in hundredths of a millimetre.
    const double widthMm = fieldWidth / 100.0;
    const double heightMm = fieldHeight / 100.0;
    QImage image(qMax(1, qRound(widthMm * pixelsPerMillimetre)), qMax(1, qRound(heightMm * pixelsPerMillimetre)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Millimetres with y up, the field's centre in the middle of the image.
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    // The negative y scale makes y point up, as in the commands.
    painter.scale(pixelsPerMillimetre, -pixelsPerMillimetre);
    painter.setPen(QPen(QColor(180, 180, 180), 0, Qt::DashLine));
    painter.drawRect(QRectF(-widthMm / 2, -heightMm / 2, widthMm, heightMm));

    std::string text;
    // A line starting with '#' is left out; an empty line stays, as a line feed.
    for (std::size_t start = 0; start < commands.size();) {
        const std::size_t end = std::min(commands.find('\n', start), commands.size());
        if (commands[start] != '#')
            text += commands.substr(start, end - start) + "\n";
        start = end + 1;
    }
    // Items are separated by '*', regardless of line breaks.
    const QStringList items = FromCp1252(text).split('*');
    const QPen stroke(Qt::black, 0.08, Qt::SolidLine, Qt::RoundCap);
    QPointF position;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        if (item.startsWith("po=")) {
            position = PointOf(item.mid(3));
        } else if (item.startsWith("li=")) {
            const QPointF to = PointOf(item.mid(3));
            painter.setPen(stroke);
            painter.drawLine(position, to);
            // Consecutive "li=" items thus draw a connected path.
            position = to;
        } else if (item.startsWith("mi=")) {
            painter.setPen(QPen(Qt::gray, 0));
            const QPointF centre = PointOf(item.mid(3));
            // A cross 1 mm wide and 1 mm high around the given centre.
            painter.drawLine(centre - QPointF(0.5, 0), centre + QPointF(0.5, 0));
            painter.drawLine(centre - QPointF(0, 0.5), centre + QPointF(0, 0.5));
        } else if (item.startsWith("tt=") && i + 1 < items.size()) {
            // "tt=<font> ho=<height> fl|fm|fr po=<x>,<y> [wi=<angle>] fbe=<field width>", then the text.
            const qsizetype heightAt = item.indexOf(" ho=");
            // The font name runs from after "tt=" to " ho=", or to the item's end when there is no
            // height.
            const QString font = item.mid(3, heightAt < 0 ? -1 : heightAt - 3);
            const double height = LeadingDouble(Attribute(item, "ho").toStdString());
            const QPointF at = PointOf(Attribute(item, "po"));
            const double field = LeadingDouble(Attribute(item, "fbe").toStdString());
            const double angle = LeadingDouble(Attribute(item, "wi").toStdString());
            // The next item is the text itself and is consumed here; a doubled slash shows as one.
            const QString shown = QString(items[++i]).replace("//", "/");
            QFont qfont(font);
            // The font is made at 10 px per millimetre of height and then scaled so that its
            // ascent equals the height. For example, height 3.5 gives 35 px, and an ascent of 32
            // gives a scale of 3.5 / 32.
            qfont.setPixelSize(qMax(1, qRound(height * 10)));
            const QFontMetricsF metrics(qfont);
            const double scale = height / metrics.ascent();
            const double width = metrics.horizontalAdvance(shown) * scale;
            // Right ("fr") and centred ("fm") alignment place the text within the field width;
            // left ("fl") or no flag starts at 0.
            const double start = item.contains(" fr")   ? field - width
                                 : item.contains(" fm") ? (field - width) / 2
                                                        : 0.0;
            painter.save();
            painter.translate(at);
            // The angle is turned clockwise, since y points up here.
            painter.rotate(360.0 - angle);
            painter.setPen(QPen(QColor(0, 90, 200), 0, Qt::DotLine));
            painter.drawRect(QRectF(0, 0, field, height));
            // Flipping y back stops the text from being drawn upside down; dividing by scale keeps
            // the start offset in millimetres.
            painter.scale(scale, -scale);
            painter.setFont(qfont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(start / scale, 0), shown);
            painter.restore();
        }
    }
    return image;
}
