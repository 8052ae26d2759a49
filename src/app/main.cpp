#include <QApplication>
#include <clocale>

#include "shell/Application.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt takes the C library's locale from the environment; the shared value rules format and
    // parse numbers with the C library and must always write "12.3", never "12,3".
    std::setlocale(LC_NUMERIC, "C");
    pl::ui::Application application;
    application.start(QCoreApplication::arguments());
    // The last window closing ends the loop; the frame has stopped the threads by then.
    return QApplication::exec();
}
