#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

// Every UI test program runs on Qt's offscreen platform unless told otherwise, so no test
// needs a display and none waits for one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // as the programs do
    // Tests close windows without ending anything.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
