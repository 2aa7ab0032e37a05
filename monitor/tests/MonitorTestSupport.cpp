#include "MonitorTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "TestSupport.h"

bool CTrayIconStandIn::Create(const QIcon& icon, const QString& toolTip, QMenu* menu,
                              std::function<void()> onDoubleClick)
{
    // With refuse set, nothing is recorded and shown stays as it was.
    if (refuse)
        return false;
    this->icon = icon;
    this->toolTip = toolTip;
    this->menu = menu;
    this->onDoubleClick = std::move(onDoubleClick);
    shown = true;
    return true;
}

QString RunModal(const std::function<void()>& action, const std::function<void(QDialog&)>& inspect)
{
    QString className;
    // The zero-delay timer fires inside the event loop the modal dialog runs while action is still
    // blocked in it; rejecting the dialog lets action return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        className = QString::fromLatin1(dialog->metaObject()->className());
        if (inspect)
            inspect(*dialog);
        dialog->reject();
    });
    action();
    return className;
}

QString SaveScreenshot(QWidget& widget, const QString& name)
{
    const QString path = ArtifactPath(name + ".png");
    // A failed save is recorded as a test failure, yet the path is still returned.
    EXPECT_TRUE(widget.grab().save(path)) << qPrintable(path);
    return path;
}
