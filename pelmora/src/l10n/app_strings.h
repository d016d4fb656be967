#pragma once

#include <string>

#include "app/tavrin_locale.h"

namespace pelmora {

// Every text of the compressor's own screen, in one interface language. The sixteen
// implementations are stateless constants, one per language.
class AppStrings {
  public:
    virtual ~AppStrings() = default;

    virtual std::string modeQuality() const = 0;
    virtual std::string modeTarget() const = 0;
    virtual std::string qualityLabel(int quality) const = 0;
    virtual std::string targetLabel() const = 0;
    virtual std::string unitKb() const = 0;
    virtual std::string unitMb() const = 0;
    // The byte unit of the result rows' sizes, which spell kilobytes and megabytes as the unit
    // switch does.
    virtual std::string unitB() const = 0;
    // What the language writes between the whole megabytes and the tenths of a size: "." or ",".
    virtual std::string decimalSeparator() const = 0;
    virtual std::string maxSideLabel() const = 0;
    virtual std::string outDirHeader() const = 0;
    virtual std::string outDirDefault() const = 0;
    virtual std::string chooseFolder() const = 0;
    virtual std::string resetFolder() const = 0;
    virtual std::string filesHeader() const = 0;
    virtual std::string addFiles() const = 0;
    // The open dialog's two filters: the images the compressor reads, and every file.
    virtual std::string imagesFilter() const = 0;
    virtual std::string allFilesFilter() const = 0;
    virtual std::string clearList() const = 0;
    virtual std::string emptyFiles() const = 0;
    virtual std::string remove() const = 0;
    virtual std::string infoText() const = 0;
    virtual std::string compressButton(int count) const = 0;
    virtual std::string idleTitle() const = 0;
    virtual std::string idleSubtitle() const = 0;
    virtual std::string compressing() const = 0;
    virtual std::string progressLine(int done, int total) const = 0;
    virtual std::string headerSaved(int percent) const = 0;
    virtual std::string savedLine(int percent) const = 0;
    virtual std::string qualityUsedLine(int quality) const = 0;
    virtual std::string targetMissed() const = 0;
    virtual std::string statusMissing() const = 0;
    virtual std::string statusUnsupported() const = 0;
    virtual std::string statusFailed() const = 0;
};

const AppStrings& appStringsEn();
const AppStrings& appStringsRu();
const AppStrings& appStringsId();
const AppStrings& appStringsCs();
const AppStrings& appStringsDe();
const AppStrings& appStringsEs();
const AppStrings& appStringsFr();
const AppStrings& appStringsIt();
const AppStrings& appStringsNl();
const AppStrings& appStringsPl();
const AppStrings& appStringsPt();
const AppStrings& appStringsSv();
const AppStrings& appStringsTr();
const AppStrings& appStringsZh();
const AppStrings& appStringsJa();
const AppStrings& appStringsKo();

// The texts of a language; English for a language without a table.
const AppStrings& appStringsFor(tavrin::TavrinLocale locale);

}  // namespace pelmora
