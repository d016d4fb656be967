// The compressor's texts in Italian.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Italian wording behind the AppStrings interface. Literals cover the fixed texts,
// and number turns a quality, count or percentage into digits for the lines that carry one. The
// caller passes raw integers and gets a finished phrase, so word order and plural stay inside this
// class. It has no fields, and its one const instance comes from appStringsIt.
class AppStringsIt final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Qualità"; }
    std::string modeTarget() const override { return "Dimensione target"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Qualità JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Dimensione target"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // A decimal comma, as in 1,5. The values formatted in this class are whole numbers and don't
    // need it.
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Lato massimo (px, 0 = non toccare)"; }
    std::string outDirHeader() const override { return "Cartella di output"; }
    std::string outDirDefault() const override { return "Accanto all’originale"; }
    std::string chooseFolder() const override { return "Scegli…"; }
    // Feminine because it refers to "Cartella" in outDirHeader. A different noun there could call
    // for another ending here.
    std::string resetFolder() const override { return "Predefinita"; }
    // The same word as imagesFilter, kept in separate methods so that the heading and the filter
    // name can be worded apart.
    std::string filesHeader() const override { return "Immagini"; }
    std::string addFiles() const override { return "Aggiungi immagini…"; }
    std::string imagesFilter() const override { return "Immagini"; }
    std::string allFilesFilter() const override { return "Tutti i file"; }
    std::string clearList() const override { return "Svuota elenco"; }
    std::string emptyFiles() const override { return "Aggiungi foto da comprimere"; }
    std::string remove() const override { return "Rimuovi"; }
    std::string infoText() const override {
        return "La modalità dimensione target cerca per bisezione la qualità JPEG che rientra nel "
               "limite, e l’opzione lato massimo riduce le foto troppo grandi. La trasparenza "
               "viene appiattita sul bianco; gli originali non vengono mai sovrascritti.";
    }
    // The noun changes with the number: 1 gives "Comprimi 1 immagine", 4 gives "Comprimi 4
    // immagini". Zero goes through the second branch and reads "Comprimi 0 immagini".
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("Comprimi 1 immagine")
                          : std::string("Comprimi ") + number(count) + " immagini";
    }
    std::string idleTitle() const override { return "Foto più leggere, stesso aspetto"; }
    std::string idleSubtitle() const override {
        return "Scegli una qualità JPEG o una dimensione target esatta — i file vengono elaborati "
               "in locale, nulla viene caricato.";
    }
    std::string compressing() const override { return "Compressione in corso…"; }
    // The participle is fixed in the feminine plural, matching "immagini", and doesn't follow the
    // numbers: (3, 12) gives "completate 3 di 12".
    std::string progressLine(int done, int total) const override {
        return std::string("completate ") + number(done) + " di " + number(total);
    }
    // The percentage is printed as it comes, without a range check, and the sign is attached
    // directly: 42 gives "Totale risparmiato: 42%".
    std::string headerSaved(int percent) const override {
        return std::string("Totale risparmiato: ") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("risparmiato ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("qualità ") + number(quality);
    }
    std::string targetMissed() const override { return "obiettivo non raggiunto"; }
    std::string statusMissing() const override { return "File non trovato"; }
    std::string statusUnsupported() const override { return "Immagine non supportata"; }
    std::string statusFailed() const override { return "Errore"; }
};

}  // namespace

// Building the object inside the function puts its creation at the first call, so there is no
// start-up order to respect. Callers share it and never own it.
const AppStrings& appStringsIt() {
    static const AppStringsIt instance;
    return instance;
}

}  // namespace pelmora
