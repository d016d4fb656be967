#ifndef _WIN32

#include <QDesktopServices>
#include <QUrl>
#include <stdexcept>

#include "platform/open_url.h"

namespace tavrin {

void openUrl(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // The desktop's handler would also run local files and other schemes: links here are web pages.
    const QString scheme = address.scheme();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) {
        throw std::runtime_error("Not an http or https address: \"" + url + "\"");
    }
    if (!QDesktopServices::openUrl(address)) {
        throw std::runtime_error("QDesktopServices failed for \"" + url + "\"");
    }
}

}  // namespace tavrin

#endif
