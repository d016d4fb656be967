// The compressor's texts in Czech.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Has no data members, so one constant instance serves every caller. It is hidden in this file and
// reached only through appStringsCs.
class AppStringsCs final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Kvalita"; }
    std::string modeTarget() const override { return "Cílová velikost"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Kvalita JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Cílová velikost"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Czech writes a decimal comma: one and a half megabytes is 1,5 MB.
    std::string decimalSeparator() const override { return ","; }
    // The label itself tells the user that 0 leaves the image's size unchanged.
    std::string maxSideLabel() const override { return "Max. strana (px, 0 = neměnit)"; }
    std::string outDirHeader() const override { return "Složka výsledku"; }
    std::string outDirDefault() const override { return "Vedle originálu"; }
    std::string chooseFolder() const override { return "Vybrat…"; }
    std::string resetFolder() const override { return "Výchozí"; }
    std::string filesHeader() const override { return "Obrázky"; }
    std::string addFiles() const override { return "Přidat obrázky…"; }
    std::string imagesFilter() const override { return "Obrázky"; }
    std::string allFilesFilter() const override { return "Všechny soubory"; }
    std::string clearList() const override { return "Vymazat seznam"; }
    std::string emptyFiles() const override { return "Přidejte fotky ke kompresi"; }
    std::string remove() const override { return "Odebrat"; }
    std::string infoText() const override {
        // Adjacent literals are joined with nothing between them, so each piece but the last must
        // end in its own space.
        return "Režim cílové velikosti binárním hledáním ladí kvalitu JPEG tak, aby se vešla do "
               "limitu, a volba max. strany zmenšuje obří fotky. Průhlednost se vyplní bílou; "
               "originály se nikdy nepřepíšou.";
    }
    std::string compressButton(int count) const override {
        // Czech nouns change with the count: 1 obrázek, 2 to 4 obrázky, 5 or more obrázků. The
        // forms are passed in that order, and swapping them would put the wrong noun on the
        // button.
        const char* form = slavicPluralForm(count, "obrázek", "obrázky", "obrázků");
        // The leading std::string is needed because a literal and the plain pointer in form cannot
        // be added. With a count of 3 and the form obrázky, the button reads "Zkomprimovat
        // (obrázky: 3)".
        return std::string("Zkomprimovat (") + form + ": " + number(count) + ")";
    }
    std::string idleTitle() const override { return "Menší fotky, stejný vzhled"; }
    std::string idleSubtitle() const override {
        return "Zvolte kvalitu JPEG nebo přesnou cílovou velikost — soubory se zpracovávají "
               "lokálně, nic se neodesílá.";
    }
    std::string compressing() const override { return "Komprimuje se…"; }
    std::string progressLine(int done, int total) const override {
        // Reads as "done of total": 3 and 10 give "hotovo 3 z 10".
        return std::string("hotovo ") + number(done) + " z " + number(total);
    }
    std::string headerSaved(int percent) const override {
        // The percent sign is left to spacedPercent, here and in savedLine, so that both lines
        // space it alike.
        return std::string("Celkem ušetřeno: ") + spacedPercent(percent);
    }
    std::string savedLine(int percent) const override {
        return std::string("ušetřeno ") + spacedPercent(percent);
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("kvalita ") + number(quality);
    }
    // Starts in lower case like savedLine and qualityUsedLine, whereas the status texts below
    // start with a capital.
    std::string targetMissed() const override { return "cíle nebylo dosaženo"; }
    std::string statusMissing() const override { return "Soubor nenalezen"; }
    std::string statusUnsupported() const override { return "Nepodporovaný obrázek"; }
    std::string statusFailed() const override { return "Chyba"; }
};

}  // namespace

const AppStrings& appStringsCs() {
    // Built on the first call, which C++ makes safe between threads, and kept until the program
    // ends, so callers may hold on to the reference.
    static const AppStringsCs instance;
    return instance;
}

}  // namespace pelmora
