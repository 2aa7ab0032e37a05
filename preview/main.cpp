// The version notice: one window until the user closes it.

#include <QApplication>

#include "Form1.h"
#include "PreviewSettings.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TForm1 form(CPreviewSettings::WebAddress());
    form.show();
    return application.exec();
}
