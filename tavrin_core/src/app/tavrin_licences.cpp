/*
 * Supplies the licence view with the shipped components and their full licence texts, read from
 * compiled-in resources on first use and kept in memory from then on.
 */
#include "app/tavrin_licences.h"

#include <QFile>
#include <QStringList>

namespace tavrin {

namespace {

// The licence texts are compiled in as resources under :/tavrin/licences/.
QString licenceFiles(const QStringList& names) {
    QStringList texts;
    // The texts keep the order of `names`. A file that does not open is left out, so the result
    // can be shorter or empty.
    for (const QString& name : names) {
        QFile file(":/tavrin/licences/" + name);
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()).trimmed());
    }
    // Each text was trimmed, so this puts exactly one blank line between two licences.
    return texts.join("\n\n");
}

}  // namespace

const std::vector<TavrinComponentLicence>& tavrinComponentLicences() {
    // Files are read once, during the first call. Qt lists two because LGPL version 3 is written
    // as additions to the GPL and is incomplete without it.
    static const std::vector<TavrinComponentLicence> licences = {
        {"Qt", "Copyright (C) The Qt Company Ltd. and other contributors.",
         "GNU Lesser General Public License, version 3",
         licenceFiles({"LGPL-3.0.txt", "GPL-3.0.txt"})},
        {"zlib", "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler", "zlib License",
         licenceFiles({"Zlib.txt"})},
        {"nlohmann-json", "Copyright (c) 2013-2022 Niels Lohmann", "MIT License",
         licenceFiles({"MIT.txt"})},
        {"Roboto", "Copyright 2015 Google Inc.", "Apache License, Version 2.0",
         licenceFiles({"Apache-2.0.txt"})},
        {"Noto Sans CJK",
         "Copyright 2014-2021 Adobe (http://www.adobe.com/), with Reserved Font "
         "Name 'Source'.",
         "SIL Open Font License, Version 1.1", licenceFiles({"OFL-1.1.txt"})},
        {"Material Icons", "Copyright 2014-2020 Material Design Authors",
         "Apache License, Version 2.0", licenceFiles({"Apache-2.0.txt"})},
    };
    return licences;
}

}  // namespace tavrin
