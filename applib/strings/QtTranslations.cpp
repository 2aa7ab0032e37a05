/*
 * Keeps at most one Qt translator installed at a time in g_translator, with the language it was
 * loaded for in g_installed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "TextCodec.h"
#include "TraceLog.h"

namespace {
std::unique_ptr<QTranslator> g_translator;
QString g_installed = QStringLiteral("en");
} // namespace

bool CQtTranslations::Install(const QString& languageCode)
{
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
    // Reset first, so Installed reports "en" after a failure; without an application object
    // nothing is installed.
    g_installed = QStringLiteral("en");
    if (languageCode == QLatin1String("en") || !QCoreApplication::instance())
        return languageCode == QLatin1String("en");
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks for the qtbase translation of the locale in Qt's translations folder.
    if (!translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        OSR_WARNING("Qt-Übersetzung '%s' in '%s' nicht gefunden", ToCp1252(languageCode).c_str(),
                    ToCp1252(folder).c_str());
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Ownership passes to g_translator after installing, which keeps the translator alive while Qt
    // uses it.
    g_translator = std::move(translator);
    g_installed = languageCode;
    return true;
}

QString CQtTranslations::Installed()
{
    return g_installed;
}
