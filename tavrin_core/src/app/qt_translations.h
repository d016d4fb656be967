#pragma once

#include <QTranslator>
#include <memory>
#include <string_view>

namespace tavrin {

// Qt's own texts (the file dialogs' buttons and labels) in the interface language: the
// translations Qt ships for that language replace the ones installed before. A language Qt has
// no translations for leaves Qt's English. Returns whether translations were installed.
bool installQtTranslations(std::unique_ptr<QTranslator>& installed, std::string_view languageCode);

}  // namespace tavrin
