/*
 * Tests that openUrl passes web addresses to the desktop unchanged and throws for other input.
 * Handlers registered with QDesktopServices catch the addresses, so no browser starts. The include
 * of the moc file at the end is needed because a Q_OBJECT class is defined in this source file.
 */
#include "platform/open_url.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <stdexcept>

namespace tavrin {
namespace {

// Stands in for the browser: the desktop hands http and https addresses to it.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // Must remain a slot with this name and a QUrl parameter: QDesktopServices calls it by the
    // name "open".
    void open(const QUrl& url) { urls.append(url); }
};

TEST(OpenUrlTest, HandsWebAddressesToTheDesktopAndRefusesOthers) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");

    openUrl("https://tavrin.example/de/feedback/?utm_source=pelmora&utm_medium=footer");
    openUrl("http://tavrin.example/");
    // An assertion that stops the test, because the next check indexes into the list.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString().toStdString(),
              "https://tavrin.example/de/feedback/?utm_source=pelmora&utm_medium=footer");

    // Covers other schemes, a bare path, an https address without a host and an empty string.
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                                "mailto:someone@tavrin.example", "https://", ""}) {
        try {
            openUrl(refused);
            // Reached only when openUrl returns normally; a refusal jumps to the catch, which
            // expects the input in quotes within the message.
            ADD_FAILURE() << "opened " << refused;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + refused + "\""),
                      std::string::npos)
                << e.what();
        }
    }
    // Still two, so no refused address reached the handlers before the exception.
    EXPECT_EQ(catcher.urls.size(), 2);
    // The registrations are global to the process while the catcher is local, so they are removed
    // before it is destroyed.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

}  // namespace
}  // namespace tavrin

#include "open_url_test.moc"
