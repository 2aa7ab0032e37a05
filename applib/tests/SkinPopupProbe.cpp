// Shows a skinned dialog with a menu bar and a drop-down list, as the programs show their main
// window, opens the menu and the list right after the start and prints, for each, how far its
// popup lies from its control, both as the X server reports them (xwininfo): "menu DX DY"
// from the bottom-left corner of the menu's entry, "list DX DY" from the top-left corner of the
// drop-down (the style opens the list over or under it). Exit code 0 when both were measured.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <optional>

#include "SkinManager.h"

namespace {

constexpr int kWait = 60000; // generous, for a loaded machine

// The top-left corner of a window on the screen, as the X server has it.
std::optional<QPoint> ServerPosition(const QWidget* window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!info.waitForFinished(30000))
        return std::nullopt;
    std::optional<int> x;
    std::optional<int> y;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (line.contains(QLatin1String("Absolute upper-left X")))
            x = value.toInt();
        else if (line.contains(QLatin1String("Absolute upper-left Y")))
            y = value.toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

bool Report(const char* name, QWidget* popup, QPoint expected)
{
    if (!QTest::qWaitForWindowExposed(popup, kWait))
        return false;
    const std::optional<QPoint> shown = ServerPosition(popup);
    if (!shown)
        return false;
    const QPoint off = *shown - expected;
    std::printf("%s %d %d\n", name, off.x(), off.y());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CSkinManager& skins = CSkinManager::GetInstance();
    skins.SetKeepNativeFrame(false);
    if (!skins.LoadSkinResource(QStringLiteral("XpBlue"), IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP))
        return 2;

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Probe"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* menuBar = new QMenuBar(&dialog);
    QMenu* file = menuBar->addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("&Neu"));
    file->addAction(QStringLiteral("&Beenden"));
    layout->setMenuBar(menuBar);
    auto* list = new QComboBox(&dialog);
    list->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    layout->addWidget(list);
    layout->addStretch();
    skins.AddWindow(&dialog, QStringLiteral("XpBlue"), true, true);
    dialog.resize(600, 400);

    int result = 1;
    QMetaObject::invokeMethod(
        &dialog,
        [&] {
            if (!QTest::qWaitForWindowExposed(&dialog, kWait)) {
                dialog.reject();
                return;
            }
            const std::optional<QPoint> window = ServerPosition(&dialog);
            if (!window) {
                dialog.reject();
                return;
            }
            // A person clicks once the window system's answers have come; a window that never
            // learns its place shows it below.
            (void)QTest::qWaitFor([&] { return dialog.windowHandle()->position() == *window; }, 10000);
            // The menu opens under its entry of the menu bar.
            const QRect entry = menuBar->actionGeometry(file->menuAction());
            QTest::mouseClick(menuBar, Qt::LeftButton, {}, entry.center());
            const bool menu = Report("menu", file, *window + menuBar->mapTo(&dialog, entry.bottomLeft()));
            file->close();
            list->showPopup();
            QWidget* popup = list->view()->window();
            const bool listed = Report("list", popup, *window + list->mapTo(&dialog, QPoint(0, 0)));
            list->hidePopup();
            result = menu && listed ? 0 : 1;
            dialog.accept();
        },
        Qt::QueuedConnection);
    dialog.exec();
    CSkinManager::DestroyInstance();
    return result;
}
