// The translator's document: no input may crash the reader or a lookup.
#include <QApplication>
#include <QLabel>

#include "FuzzTarget.h"
#include "XmlTranslator.h"

// The offscreen platform lets the QApplication that widgets need start without a display; it is
// created once here and lives for the whole fuzzing run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CXmlTranslator translator;
    if (!translator.LoadFromBuffer(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    translator.SetDefaultLanguage(QStringLiteral("en"));
    translator.SetLanguage(QStringLiteral("de"));
    // After the switch to German, fixed ids are looked up; a text still holding a backslash
    // followed by n fails the run.
    for (unsigned id : {0u, 1u, 101u, 114u})
        if (translator.GetString(id).contains(QLatin1String("\\n")))
            FuzzFail("a line break left escaped");
    QWidget window;
    auto* label = new QLabel(&window);
    label->setObjectName(QStringLiteral("control1010"));
    // Dialog 102 is applied to a window whose one child is named control1010.
    translator.TranslateDialog(102, &window);
    return 0;
}
