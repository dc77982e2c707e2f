#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>

// The tests need an X server (RunUnderOpenbox.sh starts one): where none can be reached
// they fail at once, with the reason.
int main(int argc, char **argv)
{
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    const bool Reached = !xcb_connection_has_error(Connection);
    xcb_disconnect(Connection);
    if (!Reached) {
        std::fprintf(stderr, "no X server could be reached (DISPLAY=%s): the tests need one\n",
                     qEnvironmentVariable("DISPLAY").toLocal8Bit().constData());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication App(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
