#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>

// The tests need an X server: where none can be reached they are skipped (exit code 77).
int main(int argc, char **argv)
{
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    const bool Reached = !xcb_connection_has_error(Connection);
    xcb_disconnect(Connection);
    if (!Reached) {
        std::puts("no X server could be reached: the tests are skipped");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication App(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
