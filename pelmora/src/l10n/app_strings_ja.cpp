// The compressor's texts in Japanese.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Japanese wording behind the AppStrings interface. As elsewhere, fixed texts are
// literals and number provides the digits, but the number often opens the phrase instead of
// following a label, so the whole sentence order is decided here. No plural is chosen, and nothing
// is remembered between calls. appStringsJa gives access to the one const instance.
class AppStringsJa final : public AppStrings {
  public:
    std::string modeQuality() const override { return "品質"; }
    std::string modeTarget() const override { return "目標サイズ"; }
    // The colon is the full-width one, which brings its own spacing, so no space follows it.
    // headerSaved does the same.
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG 品質：") + number(quality);
    }
    std::string targetLabel() const override { return "目標サイズ"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Japanese writes decimals with a point, so this matches English and not the European
    // languages.
    std::string decimalSeparator() const override { return "."; }
    std::string maxSideLabel() const override { return "最長辺（ピクセル、0 = そのまま）"; }
    std::string outDirHeader() const override { return "出力先フォルダー"; }
    std::string outDirDefault() const override { return "元のファイルと同じ場所"; }
    std::string chooseFolder() const override { return "選択…"; }
    std::string resetFolder() const override { return "既定"; }
    std::string filesHeader() const override { return "画像"; }
    std::string addFiles() const override { return "画像を追加…"; }
    std::string imagesFilter() const override { return "画像"; }
    std::string allFilesFilter() const override { return "すべてのファイル"; }
    std::string clearList() const override { return "リストをクリア"; }
    std::string emptyFiles() const override { return "圧縮する写真を追加してください"; }
    std::string remove() const override { return "削除"; }
    // Pieces break in mid-sentence. "JPEG " keeps its space before the Japanese word, while "白で"
    // has none, because Japanese doesn't put spaces between words and one there would show as a
    // gap.
    std::string infoText() const override {
        return "目標サイズモードでは、制限内に収まる JPEG "
               "品質を二分探索で探し、最長辺オプションで大きすぎる写真を縮小します。透過部分は白で"
               "塗りつぶされ、元のファイルが上書きされることはありません。";
    }
    // 枚 is the counter for flat things such as pictures and stays the same for every number: 1
    // gives "1 枚を圧縮", 3 gives "3 枚を圧縮".
    std::string compressButton(int count) const override { return number(count) + " 枚を圧縮"; }
    std::string idleTitle() const override { return "写真は小さく、見た目はそのまま"; }
    std::string idleSubtitle() const override {
        return "JPEG の品質か正確な目標サイズを選択 — ファイルはすべてこの PC "
               "内で処理され、どこにも送信されません。";
    }
    std::string compressing() const override { return "圧縮中…"; }
    // The word for "done" closes the line: (3, 12) gives "3 / 12 完了".
    std::string progressLine(int done, int total) const override {
        return number(done) + " / " + number(total) + " 完了";
    }
    std::string headerSaved(int percent) const override {
        return std::string("合計削減：") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("削減 ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("品質 ") + number(quality);
    }
    std::string targetMissed() const override { return "目標に届きませんでした"; }
    std::string statusMissing() const override { return "ファイルが見つかりません"; }
    std::string statusUnsupported() const override { return "対応していない画像"; }
    std::string statusFailed() const override { return "失敗"; }
};

}  // namespace

// The same const object is returned each time. It is made on the first call and exists until the
// program ends, so a stored reference stays usable.
const AppStrings& appStringsJa() {
    static const AppStringsJa instance;
    return instance;
}

}  // namespace pelmora
