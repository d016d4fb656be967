// The compressor's texts in Polish.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the interface wording through the AppStrings interface. The class sits in an unnamed
// namespace, so other files reach it only through the accessor below and see just the base type.
// Each method returns a new std::string: fixed labels come straight from a literal, and lines with
// a quality, count or percentage are assembled on the call. There are no fields, so no call
// depends on an earlier one.
class AppStringsPl final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Jakość"; }
    std::string modeTarget() const override { return "Rozmiar docelowy"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Jakość JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Rozmiar docelowy"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    std::string decimalSeparator() const override { return ","; }
    // The promise in brackets is kept by fitSize, which returns the size unchanged for a limit of
    // 0 or less.
    std::string maxSideLabel() const override { return "Maks. bok (px, 0 = nie zmieniaj)"; }
    std::string outDirHeader() const override { return "Folder wynikowy"; }
    std::string outDirDefault() const override { return "Obok oryginału"; }
    std::string chooseFolder() const override { return "Wybierz…"; }
    std::string resetFolder() const override { return "Domyślny"; }
    std::string filesHeader() const override { return "Obrazy"; }
    std::string addFiles() const override { return "Dodaj obrazy…"; }
    std::string imagesFilter() const override { return "Obrazy"; }
    std::string allFilesFilter() const override { return "Wszystkie pliki"; }
    std::string clearList() const override { return "Wyczyść listę"; }
    std::string emptyFiles() const override { return "Dodaj zdjęcia do kompresji"; }
    std::string remove() const override { return "Usuń"; }
    // The adjacent literals are joined into one string at compile time, so the space that ends a
    // piece is the only gap between the words on either side of the break.
    std::string infoText() const override {
        return "Tryb rozmiaru docelowego wyszukuje binarnie jakość JPEG tak, aby zmieściła się w "
               "limicie, a opcja maks. boku zmniejsza ogromne zdjęcia. Przezroczystość jest "
               "wypełniana bielą; oryginały nigdy nie są nadpisywane.";
    }
    std::string compressButton(int count) const override {
        // The pointer stays valid because string literals live as long as the program. With the
        // form "obrazów" and a count of 5 the button reads "Skompresuj (obrazów: 5)".
        const char* form = slavicPluralForm(count, "obraz", "obrazy", "obrazów");
        return std::string("Skompresuj (") + form + ": " + number(count) + ")";
    }
    std::string idleTitle() const override { return "Mniejsze zdjęcia, ten sam wygląd"; }
    std::string idleSubtitle() const override {
        return "Wybierz jakość JPEG albo dokładny rozmiar docelowy — pliki są przetwarzane "
               "lokalnie, nic nie jest wysyłane.";
    }
    std::string compressing() const override { return "Kompresowanie…"; }
    // The finished count comes first: done 3 and total 10 give "gotowe 3 z 10".
    std::string progressLine(int done, int total) const override {
        return std::string("gotowe ") + number(done) + " z " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("Łącznie zaoszczędzono: ") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("zaoszczędzono ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("jakość ") + number(quality);
    }
    std::string targetMissed() const override { return "nie osiągnięto celu"; }
    std::string statusMissing() const override { return "Nie znaleziono pliku"; }
    std::string statusUnsupported() const override { return "Nieobsługiwany obraz"; }
    std::string statusFailed() const override { return "Błąd"; }
};

}  // namespace

// The instance is built on the first call, which C++ makes thread-safe, and the reference stays
// valid until static objects are destroyed at exit.
const AppStrings& appStringsPl() {
    static const AppStringsPl instance;
    return instance;
}

}  // namespace pelmora
