#include "ui/tavrin_section_header.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(TavrinSectionHeaderTest, UpperCasesWithoutRegardToTheLanguage) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"Output folder", "OUTPUT FOLDER"},
        {"Größe", "GRÖSSE"},                     // sharp s becomes two letters
        {"Dosyalar içinde", "DOSYALAR IÇINDE"},  // dotted i maps to plain I, not İ
        {"ışık", "IŞIK"},                        // dotless i maps to I
        {"İstanbul", "İSTANBUL"},
        {"Список файлов", "СПИСОК ФАЙЛОВ"},
        {"ﬁle", "FILE"},  // ligature expands
        {"画像リスト", "画像リスト"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinSectionTitle(QString::fromUtf8(c.title)).toStdString(), c.expected);
    }
}

}  // namespace
}  // namespace tavrin
