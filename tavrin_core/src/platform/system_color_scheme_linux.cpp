/*
 * Follows the desktop's colour preference through the portal's settings on the session bus. The
 * constructor subscribes to changes and then reads the current value once; later notices pass from
 * the portal's slot through onSettingChanged to setPrefersDark, which reports real changes.
 * Wherever the bus, the portal or a usable answer is lacking, the preference stays light.
 */
#ifndef _WIN32

#include "platform/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tavrin {

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
// A portal that does not answer within this time leaves the start-up light, not blocked.
constexpr int kReadTimeoutMs = 500;

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrap(QVariant value) {
    // Peels one wrapper per pass, so a 1 inside two variants comes out as a plain 1, and a bare
    // value passes untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

SystemColorScheme::SystemColorScheme(bool connect, QObject* parent) : QObject(parent) {
    if (!connect) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a registered portal there is nobody to ask, so the blocking read below is skipped.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kPortalService)) {
        return;
    }
    // Subscribes before the read, so that a change between the two is not lost. SLOT matches by
    // text at run time: renaming the slot or changing its parameters still compiles but breaks the
    // connection.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, "SettingChanged", this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, "Read");
    read << QString(kAppearance) << QString(kColorScheme);
    const QDBusMessage reply = bus.call(read, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // Set directly, without changed(): nobody can have connected to an object still under
        // construction.
        prefersDark_ = colorSchemeIsDark(reply.arguments().first());
    }
}

bool SystemColorScheme::colorSchemeIsDark(const QVariant& value) {
    const QVariant v = unwrap(value);
    bool ok = false;
    // A value that is no number leaves ok false and so counts as light.
    const uint scheme = v.toUInt(&ok);
    return ok && scheme == 1;
}

void SystemColorScheme::onSettingChanged(const QString& nameSpace, const QString& key,
                                         const QVariant& value) {
    if (nameSpace != kAppearance || key != kColorScheme) return;
    setPrefersDark(colorSchemeIsDark(value));
}

// Takes the QDBusVariant that the signal carries and hands on its content, so onSettingChanged
// itself needs no D-Bus types.
void SystemColorScheme::onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value) {
    onSettingChanged(nameSpace, key, value.variant());
}

void SystemColorScheme::setPrefersDark(bool dark) {
    if (dark == prefersDark_) return;
    // Stored before the signal, so a listener that calls prefersDark() gets the new value.
    prefersDark_ = dark;
    emit changed();
}

}  // namespace tavrin

#endif
