// The compressor's texts in Korean.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Korean wording behind the AppStrings interface. Labels are literals, and the
// methods that take a value set the digits from number where Korean grammar wants them, often
// before the verb or noun. Because a whole phrase is returned, callers need not know that order.
// The class has no fields, and appStringsKo hands out its only instance.
class AppStringsKo final : public AppStrings {
  public:
    std::string modeQuality() const override { return "품질"; }
    std::string modeTarget() const override { return "목표 크기"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG 품질: ") + number(quality);
    }
    std::string targetLabel() const override { return "목표 크기"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Korean uses a decimal point, as English does.
    std::string decimalSeparator() const override { return "."; }
    std::string maxSideLabel() const override { return "최대 변(픽셀, 0 = 그대로)"; }
    std::string outDirHeader() const override { return "출력 폴더"; }
    std::string outDirDefault() const override { return "원본 옆에"; }
    std::string chooseFolder() const override { return "선택…"; }
    std::string resetFolder() const override { return "기본값"; }
    std::string filesHeader() const override { return "이미지"; }
    std::string addFiles() const override { return "이미지 추가…"; }
    std::string imagesFilter() const override { return "이미지"; }
    std::string allFilesFilter() const override { return "모든 파일"; }
    std::string clearList() const override { return "목록 비우기"; }
    std::string emptyFiles() const override { return "압축할 사진을 추가하세요"; }
    std::string remove() const override { return "제거"; }
    // The line is split between words, so the trailing spaces after "너무" and "덮어쓰지" are part of
    // the sentence and must survive rewrapping.
    std::string infoText() const override {
        return "목표 크기 모드는 이분 탐색으로 제한에 맞는 JPEG 품질을 찾고, 최대 변 옵션은 너무 "
               "큰 사진을 축소합니다. 투명한 부분은 흰색으로 채워지며, 원본은 절대 덮어쓰지 "
               "않습니다.";
    }
    // The counter 장 is attached to the digits without a space and doesn't vary with the number: 1
    // gives "1장 압축", 3 gives "3장 압축".
    std::string compressButton(int count) const override { return number(count) + "장 압축"; }
    std::string idleTitle() const override { return "사진은 더 작게, 화질은 그대로"; }
    std::string idleSubtitle() const override {
        return "JPEG 품질 또는 정확한 목표 크기를 선택하세요 — 파일은 전부 이 PC에서 처리되며 "
               "아무것도 업로드되지 않습니다.";
    }
    std::string compressing() const override { return "압축 중…"; }
    std::string progressLine(int done, int total) const override {
        return number(done) + " / " + number(total) + " 완료";
    }
    // The value stands in the middle, with text on both sides: 42 gives "총 42% 절감". A label
    // followed by a number, as in the English text, wouldn't fit this order.
    std::string headerSaved(int percent) const override {
        return std::string("총 ") + number(percent) + "% 절감";
    }
    // The same phrase as headerSaved without the leading "총" (total), so 42 gives "42% 절감".
    std::string savedLine(int percent) const override { return number(percent) + "% 절감"; }
    std::string qualityUsedLine(int quality) const override {
        return std::string("품질 ") + number(quality);
    }
    std::string targetMissed() const override { return "목표에 도달하지 못함"; }
    std::string statusMissing() const override { return "파일을 찾을 수 없음"; }
    std::string statusUnsupported() const override { return "지원하지 않는 이미지"; }
    std::string statusFailed() const override { return "실패"; }
};

}  // namespace

// Initialisation happens once, on the first call, even with several threads. The reference is
// borrowed: the object belongs to this function and is not to be deleted.
const AppStrings& appStringsKo() {
    static const AppStringsKo instance;
    return instance;
}

}  // namespace pelmora
