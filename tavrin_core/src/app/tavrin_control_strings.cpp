/*
 * Maps an interface language to the fixed texts of the standard controls, from a table built once
 * and then shared by reference. TavrinFrame::strings merges the result with the shell's own texts
 * for QML.
 */
#include "app/tavrin_control_strings.h"

#include <map>

namespace tavrin {

const TavrinControlStrings& tavrinControlStringsFor(TavrinLocale locale) {
    using L = TavrinLocale;
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // The texts in a row are matched to the struct's fields by position, not by name: swapping two
    // of them still compiles and shows the wrong label.
    static const std::map<TavrinLocale, TavrinControlStrings> table = {
        {L::en, {"View licenses", "Close", "Show menu", "Licenses", "Back"}},
        {L::ru, {"Просмотреть лицензии", "Закрыть", "Показать меню", "Лицензии", "Назад"}},
        {L::id, {"Lihat lisensi", "Tutup", "Tampilkan menu", "Lisensi", "Kembali"}},
        {L::cs, {"Zobrazit licence", "Zavřít", "Zobrazit nabídku", "Licence", "Zpět"}},
        {L::de, {"Lizenzen ansehen", "Schließen", "Menü anzeigen", "Lizenzen", "Zurück"}},
        {L::es, {"Ver licencias", "Cerrar", "Mostrar menú", "Licencias", "Atrás"}},
        {L::fr, {"Afficher les licences", "Fermer", "Afficher le menu", "Licences", "Retour"}},
        {L::it, {"Visualizza licenze", "Chiudi", "Mostra menu", "Licenze", "Indietro"}},
        {L::nl, {"Licenties bekijken", "Sluiten", "Menu tonen", "Licenties", "Terug"}},
        {L::pl, {"Wyświetl licencje", "Zamknij", "Pokaż menu", "Licencje", "Wstecz"}},
        {L::pt, {"Ver licenças", "Fechar", "Mostrar menu", "Licenças", "Voltar"}},
        {L::sv, {"Visa licenser", "Stäng", "Visa meny", "Licenser", "Tillbaka"}},
        {L::tr, {"Lisansları göster", "Kapat", "Menüyü göster", "Lisanslar", "Geri"}},
        {L::zh, {"查看许可", "关闭", "显示菜单", "许可", "返回"}},
        {L::ja, {"ライセンスを表示", "閉じる", "メニューを表示", "ライセンス", "戻る"}},
        {L::ko, {"라이선스 보기", "닫기", "메뉴 표시", "라이선스", "뒤로"}},
    };
    const auto entry = table.find(locale);
    // The fallback relies on the English row: without it `at` would throw for a language the table
    // lacks.
    return entry != table.end() ? entry->second : table.at(TavrinLocale::en);
}

}  // namespace tavrin
