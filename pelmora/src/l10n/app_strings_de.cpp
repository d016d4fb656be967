// The compressor's texts in German.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the German wording behind the AppStrings interface. Fixed texts come straight from
// literals, while lines that carry a value are put together on each call from a literal and number
// or spacedPercent. The class adds no fields, so a result depends only on the arguments, and the
// string is returned by value for the caller to keep. It sits in an unnamed namespace, so code
// elsewhere reaches it as a const AppStrings& from appStringsDe.
class AppStringsDe final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Qualität"; }
    std::string modeTarget() const override { return "Zielgröße"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG-Qualität: ") + number(quality);
    }
    std::string targetLabel() const override { return "Zielgröße"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // German writes 1,5 where English writes 1.5. The methods here don't use it, because number
    // prints whole values only.
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Max. Seite (px, 0 = nicht ändern)"; }
    std::string outDirHeader() const override { return "Zielordner"; }
    std::string outDirDefault() const override { return "Neben dem Original"; }
    std::string chooseFolder() const override { return "Ordner wählen…"; }
    std::string resetFolder() const override { return "Standard"; }
    std::string filesHeader() const override { return "Bilder"; }
    std::string addFiles() const override { return "Bilder hinzufügen…"; }
    std::string imagesFilter() const override { return "Bilder"; }
    std::string allFilesFilter() const override { return "Alle Dateien"; }
    std::string clearList() const override { return "Liste leeren"; }
    std::string emptyFiles() const override { return "Fotos zum Komprimieren hinzufügen"; }
    std::string remove() const override { return "Entfernen"; }
    // Adjacent literals are joined with nothing between them, so the space that ends a piece is
    // what separates two words. Without it "passt," and "und" would run together.
    std::string infoText() const override {
        return "Der Zielgrößen-Modus sucht per Binärsuche die JPEG-Qualität, die ins Limit passt, "
               "und die Option „max. Seite“ verkleinert übergroße Fotos. Transparenz wird auf Weiß "
               "gelegt; Originale werden nie überschrieben.";
    }
    // Only exactly 1 takes the singular: 1 gives "1 Bild komprimieren", while 0 gives "0 Bilder
    // komprimieren" and 3 gives "3 Bilder komprimieren".
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("1 Bild komprimieren")
                          : number(count) + " Bilder komprimieren";
    }
    std::string idleTitle() const override { return "Kleinere Fotos, gleiche Optik"; }
    std::string idleSubtitle() const override {
        return "Wählen Sie eine JPEG-Qualität oder eine exakte Zielgröße — die Dateien werden "
               "lokal verarbeitet, nichts wird hochgeladen.";
    }
    std::string compressing() const override { return "Wird komprimiert…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("fertig: ") + number(done) + " von " + number(total);
    }
    // German sets a space before the percent sign, hence spacedPercent and not a plain "%". The
    // value isn't clamped: 42 reads "42 %" and -5 would read "-5 %".
    std::string headerSaved(int percent) const override {
        return std::string("Insgesamt gespart: ") + spacedPercent(percent);
    }
    std::string savedLine(int percent) const override {
        return std::string("gespart: ") + spacedPercent(percent);
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("Qualität ") + number(quality);
    }
    std::string targetMissed() const override { return "Ziel nicht erreicht"; }
    std::string statusMissing() const override { return "Datei nicht gefunden"; }
    std::string statusUnsupported() const override { return "Nicht unterstütztes Bild"; }
    std::string statusFailed() const override { return "Fehlgeschlagen"; }
};

}  // namespace

// The instance is built on the first call, once even if several threads arrive together, and lasts
// until the program ends. Callers borrow the reference and must not delete it.
const AppStrings& appStringsDe() {
    static const AppStringsDe instance;
    return instance;
}

}  // namespace pelmora
