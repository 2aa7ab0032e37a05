// scale-render: loads a scale definition, generates it from reference points and variable
// values given as arguments, and writes the screen drawing (PNG), the printed page (PDF),
// the laser command text and a drawing of that text (PNG). With --draw-commands it draws a
// laser command text that was written before (the marking stand-in's file, for example).

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "LaserCommandDrawing.h"
#include "NumberText.h"
#include "Scale.h"
#include "ScaleOutput.h"
#include "ScaleStrings.h"
#include "TextCodec.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: scale-render --draw-commands COMMANDS.txt OUT.png\n"
                         "       scale-render DEFINITION.ska [options]\n"
                         "  --point FLOW:SKT       reference point of block 1 (repeat; numbers with \".\")\n"
                         "  --point2 FLOW:SKT      reference point of block 2\n"
                         "  --var NAME=VALUE       value of a text variable of the definition\n"
                         "  --subdivisions N[:N2]  intervals between flow marks (default 1)\n"
                         "  --fix-overlaps         move overlapping labels apart\n"
                         "  --select LAYER:OBJECT  object shown selected in the PNG\n"
                         "  --png FILE             screen drawing   --pixels-per-mm N (default 8)\n"
                         "  --pdf FILE             printed page (A4)\n"
                         "  --laser FILE           laser command text\n"
                         "  --laser-png FILE       drawing of the laser command text\n");
    return 2;
}

bool AddPoint(CScale* scale, int block, const QString& argument)
{
    const QStringList parts = argument.split(':');
    if (parts.size() != 2)
        return false;
    const auto flow = ParseDouble(parts[0].toStdString());
    const auto skt = ParseDouble(parts[1].toStdString());
    if (!flow || !skt)
        return false;
    for (ScaleReferencePoint& point : scale->DynamicData(block).points) {
        if (point.flow < 0) {
            point = {*flow, *skt};
            return true;
        }
    }
    return false;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ResetNumericLocale();
    RegisterScaleStrings();
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == "--draw-commands") {
        QFile commands(arguments[1]);
        if (!commands.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "scale-render: cannot read %s\n", qPrintable(arguments[1]));
            return 1;
        }
        const QByteArray text = commands.readAll();
        if (!DrawLaserCommandText(std::string(text.constData(), std::size_t(text.size()))).save(arguments[2])) {
            std::fprintf(stderr, "scale-render: cannot write %s\n", qPrintable(arguments[2]));
            return 1;
        }
        return 0;
    }
    if (arguments.isEmpty() || arguments[0].startsWith("--"))
        return Usage();

    CScale scale;
    if (!scale.LoadFile(arguments[0])) {
        std::fprintf(stderr, "scale-render: %s is no readable scale definition\n", qPrintable(arguments[0]));
        return 1;
    }
    QString png, pdf, laser, laserPng;
    double pixelsPerMillimetre = 8.0;
    bool fixOverlaps = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == "--fix-overlaps") {
            fixOverlaps = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return Usage();
        const QString value = arguments[++i];
        if (option == "--point" || option == "--point2") {
            if (!AddPoint(&scale, option == "--point" ? 1 : 2, value))
                return Usage();
        } else if (option == "--var") {
            const qsizetype equals = value.indexOf('=');
            if (equals <= 0 || !scale.SetVariable(ToCp1252(value.left(equals)), ToCp1252(value.mid(equals + 1))))
                std::fprintf(stderr, "scale-render: the definition has no variable %s\n",
                             qPrintable(value.left(equals)));
        } else if (option == "--subdivisions") {
            const QStringList counts = value.split(':');
            scale.DynamicData(1).subdivisions = counts.value(0).toInt();
            scale.DynamicData(2).subdivisions = counts.value(1, counts.value(0)).toInt();
        } else if (option == "--select") {
            scale.SetSelection(value.section(':', 0, 0).toInt(), value.section(':', 1, 1).toInt());
        } else if (option == "--png") {
            png = value;
        } else if (option == "--pixels-per-mm") {
            pixelsPerMillimetre = ParseDouble(value.toStdString()).value_or(8.0);
        } else if (option == "--pdf") {
            pdf = value;
        } else if (option == "--laser") {
            laser = value;
        } else if (option == "--laser-png") {
            laserPng = value;
        } else {
            return Usage();
        }
    }

    if (!scale.BuildDynamicLayers(fixOverlaps))
        return 1;
    scale.UpdateVariableTexts();
    int result = 0;
    if (!png.isEmpty() && ScaleImagePixels(scale, pixelsPerMillimetre) > kMaxScaleImagePixels) {
        std::fprintf(stderr, "scale-render: the picture would have more than %lld pixels; choose fewer pixels per mm\n",
                     static_cast<long long>(kMaxScaleImagePixels));
        result = 1;
    } else if (!png.isEmpty() && ScaleImagePixels(scale, pixelsPerMillimetre) < 0) {
        std::fprintf(stderr, "scale-render: the pixels per mm must be a positive number\n");
        result = 1;
    } else if (!png.isEmpty() && !RenderScaleImage(scale, pixelsPerMillimetre).save(png)) {
        std::fprintf(stderr, "scale-render: cannot write %s\n", qPrintable(png));
        result = 1;
    }
    if (!pdf.isEmpty() && !PrintScaleToPdf(scale, pdf)) {
        std::fprintf(stderr, "scale-render: cannot write %s\n", qPrintable(pdf));
        result = 1;
    }
    if (!laser.isEmpty() || !laserPng.isEmpty()) {
        QString error;
        const std::string commands = LaserCommandText(scale, &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "scale-render: %s\n", qPrintable(error));
            return 1;
        }
        if (!laser.isEmpty() && !WriteBytes(laser, QByteArray(commands.data(), qsizetype(commands.size())))) {
            std::fprintf(stderr, "scale-render: cannot write %s\n", qPrintable(laser));
            result = 1;
        }
        if (!laserPng.isEmpty() && !DrawLaserCommandText(commands).save(laserPng)) {
            std::fprintf(stderr, "scale-render: cannot write %s\n", qPrintable(laserPng));
            result = 1;
        }
    }
    return result;
}
