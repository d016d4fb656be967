// The compressor's texts in English.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the English wording through the AppStrings interface. Most methods hand back a literal,
// and those that take a value join it to the text with number, so counts and percentages appear as
// plain digits without grouping. Nothing is stored between calls, and each call builds a fresh
// string. The concrete type is hidden in an unnamed namespace, which leaves appStringsEn as the
// way in.
class AppStringsEn final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Quality"; }
    std::string modeTarget() const override { return "Target size"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG quality: ") + number(quality);
    }
    // The same words as modeTarget, but held in a second literal: rewording one leaves the other
    // as it was.
    std::string targetLabel() const override { return "Target size"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // A point here, where German, Spanish and French return a comma.
    std::string decimalSeparator() const override { return "."; }
    std::string maxSideLabel() const override { return "Max side (px, 0 = keep)"; }
    std::string outDirHeader() const override { return "Output folder"; }
    std::string outDirDefault() const override { return "Next to the original"; }
    std::string chooseFolder() const override { return "Choose…"; }
    std::string resetFolder() const override { return "Default"; }
    std::string filesHeader() const override { return "Images"; }
    std::string addFiles() const override { return "Add images…"; }
    std::string imagesFilter() const override { return "Images"; }
    std::string allFilesFilter() const override { return "All files"; }
    std::string clearList() const override { return "Clear list"; }
    std::string emptyFiles() const override { return "Add photos to compress"; }
    std::string remove() const override { return "Remove"; }
    // These sentences describe behaviour (the quality search, downscaling, white behind
    // transparency, originals kept), so they have to change along with it, in each language.
    std::string infoText() const override {
        return "Target mode binary-searches the JPEG quality to fit your limit, and the max side "
               "option downscales oversized photos. Transparency is flattened onto white; "
               "originals are never overwritten.";
    }
    // The verb comes first in English, so the number lands in the middle: 3 gives "Compress 3
    // images" and 0 gives "Compress 0 images". Only 1 drops the plural s.
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("Compress 1 image")
                          : std::string("Compress ") + number(count) + " images";
    }
    std::string idleTitle() const override { return "Smaller photos, same look"; }
    std::string idleSubtitle() const override {
        return "Pick a JPEG quality or an exact target size — files are processed locally, nothing "
               "is uploaded.";
    }
    std::string compressing() const override { return "Compressing…"; }
    // Both parameters are int, so swapped arguments still compile. The finished count comes first:
    // (3, 12) gives "done 3 of 12".
    std::string progressLine(int done, int total) const override {
        return std::string("done ") + number(done) + " of " + number(total);
    }
    // English puts no space before the sign, so "%" is appended directly: 42 gives "Total saved:
    // 42%".
    std::string headerSaved(int percent) const override {
        return std::string("Total saved: ") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("saved ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("quality ") + number(quality);
    }
    std::string targetMissed() const override { return "target not reached"; }
    std::string statusMissing() const override { return "File not found"; }
    std::string statusUnsupported() const override { return "Unsupported image"; }
    std::string statusFailed() const override { return "Failed"; }
};

}  // namespace

// A function-local static is created when first asked for, so this can be called even while other
// files' globals are being initialised, whatever their order.
const AppStrings& appStringsEn() {
    static const AppStringsEn instance;
    return instance;
}

}  // namespace pelmora
