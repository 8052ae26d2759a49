#include <QApplication>

#include "shell/Application.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    pl::ui::Application application;
    application.start(QCoreApplication::arguments());
    // The last window closing ends the loop; the frame has stopped the threads by then.
    return QApplication::exec();
}
