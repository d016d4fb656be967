// The compressor's texts in Turkish.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Gives the interface its wording through AppStrings, with word order set separately in each
// method. Several lines begin with the number or the percent sign, so each sentence is built whole
// here and not from shared fragments. The methods read only their arguments, and one constant
// object is enough for all calls.
class AppStringsTr final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Kalite"; }
    std::string modeTarget() const override { return "Hedef boyut"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG kalitesi: ") + number(quality);
    }
    std::string targetLabel() const override { return "Hedef boyut"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Maks. kenar (piksel, 0 = dokunma)"; }
    std::string outDirHeader() const override { return "Çıkış klasörü"; }
    std::string outDirDefault() const override { return "Orijinalin yanına"; }
    std::string chooseFolder() const override { return "Klasör seç…"; }
    std::string resetFolder() const override { return "Varsayılan"; }
    std::string filesHeader() const override { return "Görseller"; }
    std::string addFiles() const override { return "Görsel ekle…"; }
    std::string imagesFilter() const override { return "Görseller"; }
    std::string allFilesFilter() const override { return "Tüm dosyalar"; }
    std::string clearList() const override { return "Listeyi temizle"; }
    std::string emptyFiles() const override { return "Sıkıştırmak için fotoğraf ekleyin"; }
    std::string remove() const override { return "Kaldır"; }
    // The closing promise that originals are not overwritten rests on compressFile, which saves
    // its result through writeUniqueFile under a free name. A change to how output names are
    // picked must keep that true.
    std::string infoText() const override {
        return "Hedef boyut modu, JPEG kalitesini ikili aramayla limitinize sığacak şekilde bulur; "
               "maks. kenar seçeneği ise aşırı büyük fotoğrafları küçültür. Saydamlık beyaza "
               "düzleştirilir; orijinallerin üzerine asla yazılmaz.";
    }
    // No singular branch is needed, because a Turkish noun stays singular after a numeral: 1 gives
    // "1 görseli sıkıştır" and 5 gives "5 görseli sıkıştır".
    std::string compressButton(int count) const override {
        return number(count) + " görseli sıkıştır";
    }
    std::string idleTitle() const override { return "Daha küçük fotoğraflar, aynı görünüm"; }
    std::string idleSubtitle() const override {
        return "Bir JPEG kalitesi ya da tam hedef boyut seçin — dosyalar yerel olarak işlenir, "
               "hiçbir şey yüklenmez.";
    }
    std::string compressing() const override { return "Sıkıştırılıyor…"; }
    // The word for "completed" closes the line, so 3 of 10 reads "3 / 10 tamamlandı".
    std::string progressLine(int done, int total) const override {
        return number(done) + " / " + number(total) + " tamamlandı";
    }
    std::string headerSaved(int percent) const override {
        // Turkish writes the percent sign before the number, so it ends the literal and nothing
        // follows the value: 25 gives "Toplam tasarruf: %25".
        return std::string("Toplam tasarruf: %") + number(percent);
    }
    std::string savedLine(int percent) const override {
        return std::string("%") + number(percent) + " tasarruf";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("kalite ") + number(quality);
    }
    std::string targetMissed() const override { return "hedefe ulaşılamadı"; }
    std::string statusMissing() const override { return "Dosya bulunamadı"; }
    // compressFile reports this case with the code "unsupported", when decodeImage returns no
    // image. That code is not display text and stays the same in every language.
    std::string statusUnsupported() const override { return "Desteklenmeyen görsel"; }
    std::string statusFailed() const override { return "Başarısız"; }
};

}  // namespace

// Later calls skip construction and return the existing object, so calling this for each text
// costs little.
const AppStrings& appStringsTr() {
    static const AppStringsTr instance;
    return instance;
}

}  // namespace pelmora
