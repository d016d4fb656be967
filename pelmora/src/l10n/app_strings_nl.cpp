// The compressor's texts in Dutch.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Dutch wording behind the AppStrings interface. Fixed texts are returned from
// literals, and lines with a quality, count or percentage are assembled on each call with the
// digits from number. The results depend on the arguments alone, as the class holds no data. Its
// name is local to this file, so the object is used through the base reference that appStringsNl
// returns.
class AppStringsNl final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Kwaliteit"; }
    std::string modeTarget() const override { return "Doelgrootte"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG-kwaliteit: ") + number(quality);
    }
    std::string targetLabel() const override { return "Doelgrootte"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Dutch uses a decimal comma, as in 1,5. It takes no part in the lines below, which print
    // whole numbers.
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Max. zijde (px, 0 = niet aanpassen)"; }
    std::string outDirHeader() const override { return "Uitvoermap"; }
    std::string outDirDefault() const override { return "Naast het origineel"; }
    std::string chooseFolder() const override { return "Map kiezen…"; }
    std::string resetFolder() const override { return "Standaard"; }
    std::string filesHeader() const override { return "Afbeeldingen"; }
    std::string addFiles() const override { return "Afbeeldingen toevoegen…"; }
    std::string imagesFilter() const override { return "Afbeeldingen"; }
    std::string allFilesFilter() const override { return "Alle bestanden"; }
    std::string clearList() const override { return "Lijst wissen"; }
    // The plural "foto’s" needs its apostrophe, written here as the curly character, as in
    // infoText and idleTitle.
    std::string emptyFiles() const override { return "Voeg foto’s toe om te comprimeren"; }
    std::string remove() const override { return "Verwijderen"; }
    // Addresses the user informally with "je". The statements about searching, shrinking and not
    // overwriting describe what the compressor does, so they must follow a change there.
    std::string infoText() const override {
        return "De modus doelgrootte zoekt met binair zoeken de JPEG-kwaliteit die binnen je "
               "limiet past, en met de optie max. zijde worden te grote foto’s verkleind. "
               "Transparantie wordt op wit gelegd; originelen worden nooit overschreven.";
    }
    // The verb closes the phrase, so the number comes first: 1 gives "1 afbeelding comprimeren", 3
    // gives "3 afbeeldingen comprimeren". Zero takes the plural.
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("1 afbeelding comprimeren")
                          : number(count) + " afbeeldingen comprimeren";
    }
    std::string idleTitle() const override { return "Kleinere foto’s, hetzelfde beeld"; }
    std::string idleSubtitle() const override {
        return "Kies een JPEG-kwaliteit of een exacte doelgrootte — bestanden worden lokaal "
               "verwerkt, er wordt niets geüpload.";
    }
    std::string compressing() const override { return "Comprimeren…"; }
    // The order is finished, then total, and both are plain int, so the compiler won't notice a
    // swap: (3, 12) gives "klaar 3 van 12".
    std::string progressLine(int done, int total) const override {
        return std::string("klaar ") + number(done) + " van " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("Totaal bespaard: ") + number(percent) + "%";
    }
    // The sign is attached without a space, unlike in German: 42 gives "bespaard 42%".
    std::string savedLine(int percent) const override {
        return std::string("bespaard ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("kwaliteit ") + number(quality);
    }
    std::string targetMissed() const override { return "doel niet gehaald"; }
    std::string statusMissing() const override { return "Bestand niet gevonden"; }
    std::string statusUnsupported() const override { return "Niet-ondersteunde afbeelding"; }
    std::string statusFailed() const override { return "Mislukt"; }
};

}  // namespace

// The only way to this wording from other files. The object is created on the first call and
// shared by all later ones, so the reference may be kept but not freed.
const AppStrings& appStringsNl() {
    static const AppStringsNl instance;
    return instance;
}

}  // namespace pelmora
