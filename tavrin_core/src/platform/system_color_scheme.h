#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace tavrin {

// The desktop's light or dark preference, followed while the program runs. Linux: the desktop
// portal's "color-scheme" setting over D-Bus where a portal runs, else light.
class SystemColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY changed)

  public:
    // Reads the setting and subscribes to its changes; `connect` false skips the desktop (tests).
    explicit SystemColorScheme(bool connect = true, QObject* parent = nullptr);

    bool prefersDark() const { return prefersDark_; }

    // The portal's values: 1 prefers dark; 0 (no preference) and 2 (prefers light) mean light.
    static bool colorSchemeIsDark(const QVariant& value);

  signals:
    void changed();

  public slots:
    // The portal's change notice; other namespaces and keys are ignored.
    void onSettingChanged(const QString& nameSpace, const QString& key, const QVariant& value);

  private slots:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                const QDBusVariant& value);

  private:
    void setPrefersDark(bool dark);

    bool prefersDark_ = false;
};

}  // namespace tavrin
