/*
 * Holds the chrome's texts in sixteen languages and hands out one language's set by reference. The
 * table is built whole on the first lookup, with the site's host name worked into each feedback
 * phrase, and stays unchanged until the program ends. A lookup that finds no entry falls back to
 * English, so callers need no check of their own.
 */
#include "app/tavrin_shell_strings.h"

#include <map>

#include "tavrin_links.h"

namespace tavrin {

namespace {

// Each entry fills TavrinShellStrings by position, so its eight texts must stand in the order of
// the struct's fields. They all have the same type: two swapped texts still compile and just show
// in the wrong place, and a missing one at the end leaves an empty string. A new field therefore
// needs a text at the same position in every language.
std::map<TavrinLocale, TavrinShellStrings> makeTable() {
    // A std::string, so that + joins it with the literals on either side. Word order differs by
    // language: English puts the host last, Turkish, Japanese and Korean put it first, and Chinese
    // sets it in the middle.
    const std::string host = tavrinSiteHost();
    using L = TavrinLocale;
    return {
        {L::en,
         {"Switch to dark", "Switch to system", "Switch to light", "Interface language", "About",
          "This utility is free to use and share.", "utilities for your PC",
          "Feedback on " + host}},
        {L::ru,
         {"Включить тёмную тему", "Системная тема", "Включить светлую тему", "Язык интерфейса",
          "О программе", "Эта утилита бесплатна — пользуйтесь и делитесь.", "утилиты для ПК",
          "Обратная связь на " + host}},
        {L::id,
         {"Beralih ke tema gelap", "Tema sistem", "Beralih ke tema terang", "Bahasa antarmuka",
          "Tentang", "Alat ini gratis — gunakan dan bagikan.", "alat untuk PC Anda",
          "Masukan di " + host}},
        {L::cs,
         {"Přepnout na tmavé téma", "Systémové téma", "Přepnout na světlé téma", "Jazyk rozhraní",
          "O aplikaci", "Tento nástroj je zdarma — používejte a sdílejte.", "nástroje pro váš PC",
          "Zpětná vazba na " + host}},
        {L::de,
         {"Zum dunklen Design wechseln", "Systemdesign", "Zum hellen Design wechseln",
          "Sprache der Oberfläche", "Über",
          "Dieses Werkzeug ist kostenlos — nutzen und weitergeben.", "Werkzeuge für Ihren PC",
          "Feedback auf " + host}},
        {L::es,
         {"Cambiar a tema oscuro", "Tema del sistema", "Cambiar a tema claro",
          "Idioma de la interfaz", "Acerca de", "Esta utilidad es gratuita: úsala y compártela.",
          "utilidades para tu PC", "Comentarios en " + host}},
        {L::fr,
         {"Passer au thème sombre", "Thème du système", "Passer au thème clair",
          "Langue de l'interface", "À propos",
          "Cet utilitaire est gratuit — utilisez-le et partagez-le.", "utilitaires pour votre PC",
          "Votre avis sur " + host}},
        {L::it,
         {"Passa al tema scuro", "Tema di sistema", "Passa al tema chiaro",
          "Lingua dell'interfaccia", "Informazioni",
          "Questa utility è gratuita: usala e condividila.", "utility per il tuo PC",
          "Feedback su " + host}},
        {L::nl,
         {"Naar donker thema", "Systeemthema", "Naar licht thema", "Taal van de interface", "Over",
          "Dit hulpmiddel is gratis — gebruik en deel het.", "hulpmiddelen voor je pc",
          "Feedback op " + host}},
        {L::pl,
         {"Przełącz na ciemny motyw", "Motyw systemowy", "Przełącz na jasny motyw",
          "Język interfejsu", "O programie",
          "To narzędzie jest bezpłatne — korzystaj i udostępniaj.",
          "narzędzia dla Twojego komputera", "Opinie na " + host}},
        {L::pt,
         {"Mudar para o tema escuro", "Tema do sistema", "Mudar para o tema claro",
          "Idioma da interface", "Sobre", "Este utilitário é gratuito — use e compartilhe.",
          "utilitários para o seu PC", "Comentários em " + host}},
        {L::sv,
         {"Byt till mörkt tema", "Systemtema", "Byt till ljust tema", "Gränssnittsspråk", "Om",
          "Det här verktyget är gratis — använd och dela det.", "verktyg för din dator",
          "Återkoppling på " + host}},
        {L::tr,
         {"Koyu temaya geç", "Sistem teması", "Açık temaya geç", "Arayüz dili", "Hakkında",
          "Bu araç ücretsizdir — kullanın ve paylaşın.", "PC'niz için araçlar",
          host + " üzerinden geri bildirim"}},
        {L::zh,
         {"切换到深色主题", "跟随系统主题", "切换到浅色主题", "界面语言", "关于",
          "本工具免费使用，欢迎分享。", "为你的电脑提供的工具", "在 " + host + " 上反馈"}},
        {L::ja,
         {"ダークテーマに切り替え", "システムテーマ", "ライトテーマに切り替え",
          "インターフェース言語", "このアプリについて",
          "このツールは無料です。ぜひ使って共有してください。", "PCのためのツール",
          host + " でフィードバック"}},
        {L::ko,
         {"어두운 테마로 전환", "시스템 테마", "밝은 테마로 전환", "인터페이스 언어", "정보",
          "이 도구는 무료입니다 — 사용하고 공유하세요.", "PC를 위한 도구", host + "에서 피드백"}},
    };
}

}  // namespace

// The reference points into the static table, so it stays valid after the call and a caller may
// keep it while the program runs.
const TavrinShellStrings& tavrinShellStringsFor(TavrinLocale locale) {
    // Initialized once, on the first call, even when several threads arrive together; later calls
    // only read it.
    static const std::map<TavrinLocale, TavrinShellStrings> table = makeTable();
    const auto entry = table.find(locale);
    // The English entry must stay in the table: without it, at() would throw std::out_of_range for
    // any language that is not found.
    return entry != table.end() ? entry->second : table.at(TavrinLocale::en);
}

}  // namespace tavrin
