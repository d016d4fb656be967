// The compressor's texts in French.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the French wording behind the AppStrings interface, including the points where French
// differs in form and not just in words: its own unit names, a space before the colon and the
// percent sign, and a singular that also covers zero. Texts with a value are built on each call
// through number or spacedPercent, the others are plain literals. The class keeps no state and is
// reached through appStringsFr.
class AppStringsFr final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Qualité"; }
    std::string modeTarget() const override { return "Taille cible"; }
    // The space before the colon is French typography and belongs to the text. headerSaved follows
    // the same rule, and infoText does so before its semicolon.
    std::string qualityLabel(int quality) const override {
        return std::string("Qualité JPEG : ") + number(quality);
    }
    std::string targetLabel() const override { return "Taille cible"; }
    // French counts in octets, so the three units are Ko, Mo and o in place of KB, MB and B.
    std::string unitKb() const override { return "Ko"; }
    std::string unitMb() const override { return "Mo"; }
    std::string unitB() const override { return "o"; }
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Côté max (px, 0 = ne pas toucher)"; }
    std::string outDirHeader() const override { return "Dossier de sortie"; }
    std::string outDirDefault() const override { return "À côté de l’original"; }
    std::string chooseFolder() const override { return "Choisir…"; }
    std::string resetFolder() const override { return "Par défaut"; }
    std::string filesHeader() const override { return "Images"; }
    std::string addFiles() const override { return "Ajouter des images…"; }
    std::string imagesFilter() const override { return "Images"; }
    std::string allFilesFilter() const override { return "Tous les fichiers"; }
    std::string clearList() const override { return "Vider la liste"; }
    std::string emptyFiles() const override { return "Ajoutez des photos à compresser"; }
    std::string remove() const override { return "Retirer"; }
    std::string infoText() const override {
        return "Le mode taille cible cherche par dichotomie la qualité JPEG qui respecte votre "
               "limite, et l’option côté max réduit les photos trop grandes. La transparence est "
               "aplatie sur du blanc ; les originaux ne sont jamais écrasés.";
    }
    // The test is count > 1, not count == 1 as in German or English, because French uses the
    // singular for zero as well: 0 gives "Compresser 0 image", 1 gives "Compresser 1 image" and 2
    // gives "Compresser 2 images". Copying the other test here would turn zero into a plural.
    std::string compressButton(int count) const override {
        return count > 1 ? std::string("Compresser ") + number(count) + " images"
                         : std::string("Compresser ") + number(count) + " image";
    }
    std::string idleTitle() const override { return "Des photos plus légères, même rendu"; }
    std::string idleSubtitle() const override {
        return "Choisissez une qualité JPEG ou une taille cible exacte — les fichiers sont traités "
               "en local, rien n’est envoyé.";
    }
    std::string compressing() const override { return "Compression…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("terminé ") + number(done) + " sur " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("Total économisé : ") + spacedPercent(percent);
    }
    // spacedPercent supplies the space before the sign, so none is written here: 42 gives
    // "économisé 42 %".
    std::string savedLine(int percent) const override {
        return std::string("économisé ") + spacedPercent(percent);
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("qualité ") + number(quality);
    }
    std::string targetMissed() const override { return "objectif non atteint"; }
    std::string statusMissing() const override { return "Fichier introuvable"; }
    std::string statusUnsupported() const override { return "Image non prise en charge"; }
    std::string statusFailed() const override { return "Échec"; }
};

}  // namespace

// The static is initialised once, on the first call, and the language guarantees this even when
// threads call at the same time. Later calls just return the same reference.
const AppStrings& appStringsFr() {
    static const AppStringsFr instance;
    return instance;
}

}  // namespace pelmora
