// The compressor's texts in Swedish.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Implements the AppStrings texts as methods that return a literal or join one with numbers.
// Percentages go through spacedPercent() and other numbers through number(), so the spelling of
// numbers is left to those helpers. The object carries no data, and the accessor at the end shares
// one constant instance among its callers.
class AppStringsSv final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Kvalitet"; }
    std::string modeTarget() const override { return "Målstorlek"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG-kvalitet: ") + number(quality);
    }
    std::string targetLabel() const override { return "Målstorlek"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Max sida (px, 0 = ändra inte)"; }
    std::string outDirHeader() const override { return "Utmapp"; }
    std::string outDirDefault() const override { return "Bredvid originalet"; }
    std::string chooseFolder() const override { return "Välj…"; }
    std::string resetFolder() const override { return "Standard"; }
    std::string filesHeader() const override { return "Bilder"; }
    std::string addFiles() const override { return "Lägg till bilder…"; }
    std::string imagesFilter() const override { return "Bilder"; }
    std::string allFilesFilter() const override { return "Alla filer"; }
    std::string clearList() const override { return "Rensa listan"; }
    std::string emptyFiles() const override { return "Lägg till foton att komprimera"; }
    std::string remove() const override { return "Ta bort"; }
    // The search described here is the one compressFile starts through qualityForTarget in
    // target-size mode. Each probe encodes the same prepared image and may stop once its output
    // has passed the target, since only the comparison matters.
    std::string infoText() const override {
        return "Läget målstorlek söker med binärsökning fram den JPEG-kvalitet som ryms inom "
               "gränsen, och alternativet max sida skalar ner alltför stora foton. Transparens "
               "plattas ut mot vitt; originalen skrivs aldrig över.";
    }
    // One image has its own sentence because the noun changes from "bild" to "bilder". Other
    // counts share the plural, so 0 gives "Komprimera 0 bilder" and 3 gives "Komprimera 3 bilder".
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("Komprimera 1 bild")
                          : std::string("Komprimera ") + number(count) + " bilder";
    }
    std::string idleTitle() const override { return "Mindre foton, samma utseende"; }
    std::string idleSubtitle() const override {
        return "Välj en JPEG-kvalitet eller en exakt målstorlek — filerna bearbetas lokalt, inget "
               "laddas upp.";
    }
    std::string compressing() const override { return "Komprimerar…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("klart ") + number(done) + " av " + number(total);
    }
    std::string headerSaved(int percent) const override {
        // Swedish sets a space between the number and the percent sign. The helper supplies the
        // sign as well, so adding "%" here would print it twice.
        return std::string("Totalt sparat: ") + spacedPercent(percent);
    }
    std::string savedLine(int percent) const override {
        return std::string("sparat ") + spacedPercent(percent);
    }
    // In target-size mode the outcome carries the quality that the search settled on, or
    // kMinSearchQuality when it found none, so this number can differ from the one in the
    // settings.
    std::string qualityUsedLine(int quality) const override {
        return std::string("kvalitet ") + number(quality);
    }
    std::string targetMissed() const override { return "målet nåddes inte"; }
    std::string statusMissing() const override { return "Filen hittades inte"; }
    std::string statusUnsupported() const override { return "Bilden stöds inte"; }
    std::string statusFailed() const override { return "Misslyckades"; }
};

}  // namespace

// The base-class return type keeps callers independent of the concrete class, which cannot be
// named outside this source file.
const AppStrings& appStringsSv() {
    static const AppStringsSv instance;
    return instance;
}

}  // namespace pelmora
