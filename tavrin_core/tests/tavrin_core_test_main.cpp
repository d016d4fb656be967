// The frame's tests share one GUI application: links, fonts and screens need it. Screens render
// offscreen unless the caller chose a platform.
#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>

// The frame's QML module, linked statically, for the tests that load it.
Q_IMPORT_QML_PLUGIN(TavrinPlugin)

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
