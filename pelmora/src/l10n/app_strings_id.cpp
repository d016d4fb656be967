// The compressor's texts in Indonesian.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Indonesian wording for the AppStrings interface. The methods return literals or
// join a literal with the digits from number, and no grammar has to be worked out, since the texts
// have the same form for every count. The object carries no data of its own, so one const
// instance, handed out by appStringsId, serves all callers.
class AppStringsId final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Kualitas"; }
    std::string modeTarget() const override { return "Ukuran target"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Kualitas JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Ukuran target"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Indonesian uses a decimal comma, so 1.5 is written 1,5. No text built in this class needs
    // it.
    std::string decimalSeparator() const override { return ","; }
    // "0 = biarkan" tells the user that 0 leaves the size alone. The meaning of 0 is part of the
    // label, so the two must stay in step.
    std::string maxSideLabel() const override { return "Sisi maks (px, 0 = biarkan)"; }
    std::string outDirHeader() const override { return "Folder hasil"; }
    std::string outDirDefault() const override { return "Di samping file asli"; }
    std::string chooseFolder() const override { return "Pilih…"; }
    std::string resetFolder() const override { return "Default"; }
    std::string filesHeader() const override { return "Gambar"; }
    std::string addFiles() const override { return "Tambah gambar…"; }
    std::string imagesFilter() const override { return "Gambar"; }
    std::string allFilesFilter() const override { return "Semua file"; }
    std::string clearList() const override { return "Kosongkan daftar"; }
    std::string emptyFiles() const override { return "Tambahkan foto untuk dikompres"; }
    std::string remove() const override { return "Hapus"; }
    // The pieces form one string with no line breaks. Each piece but the last ends in a space,
    // which keeps words such as "sesuai" and "batas" apart.
    std::string infoText() const override {
        return "Mode ukuran target mencari kualitas JPEG dengan penelusuran biner agar sesuai "
               "batas Anda, dan opsi sisi maks mengecilkan foto yang kebesaran. Transparansi "
               "diratakan ke putih; file asli tidak pernah ditimpa.";
    }
    // No test for 1 is needed: Indonesian nouns don't change after a number, so 1 gives "Kompres 1
    // gambar" and 5 gives "Kompres 5 gambar".
    std::string compressButton(int count) const override {
        return std::string("Kompres ") + number(count) + " gambar";
    }
    std::string idleTitle() const override { return "Foto lebih kecil, tampilan sama"; }
    std::string idleSubtitle() const override {
        return "Pilih kualitas JPEG atau ukuran target yang pas — file diproses secara lokal, "
               "tidak ada yang diunggah.";
    }
    std::string compressing() const override { return "Mengompres…"; }
    // Takes the finished count first and the total second: (3, 12) gives "selesai 3 dari 12".
    // Neither value is checked, so (0, 0) reads "selesai 0 dari 0".
    std::string progressLine(int done, int total) const override {
        return std::string("selesai ") + number(done) + " dari " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("Total hemat: ") + number(percent) + "%";
    }
    // No space before the sign: 42 gives "hemat 42%".
    std::string savedLine(int percent) const override {
        return std::string("hemat ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("kualitas ") + number(quality);
    }
    std::string targetMissed() const override { return "target tidak tercapai"; }
    std::string statusMissing() const override { return "File tidak ditemukan"; }
    std::string statusUnsupported() const override { return "Gambar tidak didukung"; }
    std::string statusFailed() const override { return "Gagal"; }
};

}  // namespace

// Returns the interface type, so callers don't depend on the class, which has no name outside this
// file. The object lives until the program ends.
const AppStrings& appStringsId() {
    static const AppStringsId instance;
    return instance;
}

}  // namespace pelmora
