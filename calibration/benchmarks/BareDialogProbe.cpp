// The yardstick of the start-up benchmark as its own process: a bare Qt dialog with a table,
// an edit and a button up to its visible window; then it writes "shown" and ends.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(10, 4, &dialog);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::number(row * column)));
    layout->addWidget(table);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (!(dialog.windowHandle() && dialog.windowHandle()->isExposed()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::puts("shown");
    std::fflush(stdout);
    return 0;
}
