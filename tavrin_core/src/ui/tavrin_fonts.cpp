/*
 * Checks a fixed list of font families against Qt's font database and loads the absent ones from
 * known file paths. The same check runs again after loading, and the families that still fail it
 * are returned by name, so an empty list means that all are available.
 */
#include "ui/tavrin_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <utility>

namespace tavrin {

QStringList ensureTavrinFonts() {
    // Family, and the files that provide it in the Debian packages the set-up installs.
    const std::pair<QString, QStringList> fonts[] = {
        {"Roboto",
         {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
          "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
          "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
          "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf"}},
        {"Noto Sans CJK JP",
         {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"}},
        {"Material Icons",
         {"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"}},
    };
    QStringList missing;
    for (const auto& [family, files] : fonts) {
        // A family that is already known loads nothing, so a second call does not add its files
        // again.
        if (QFontDatabase::hasFamily(family)) continue;
        for (const QString& file : files) {
            if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
        }
        // Judged by the family, not by the load result: absent files, failed loads and files that
        // carry another family name all end up here.
        if (!QFontDatabase::hasFamily(family)) missing.append(family);
    }
    return missing;
}

}  // namespace tavrin
