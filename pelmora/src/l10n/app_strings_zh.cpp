// The compressor's texts in Chinese.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Returns the interface texts through AppStrings, mostly as fixed literals, with numbers joined in
// where a line needs them. It spells the size units out as words and uses a point as the decimal
// separator. With no fields to protect, the shared instance needs no locking.
class AppStringsZh final : public AppStrings {
  public:
    std::string modeQuality() const override { return "质量"; }
    std::string modeTarget() const override { return "目标大小"; }
    std::string qualityLabel(int quality) const override {
        return std::string("JPEG 质量：") + number(quality);
    }
    std::string targetLabel() const override { return "目标大小"; }
    std::string unitKb() const override { return "千字节"; }
    std::string unitMb() const override { return "兆字节"; }
    std::string unitB() const override { return "字节"; }
    std::string decimalSeparator() const override { return "."; }
    std::string maxSideLabel() const override { return "最长边（像素，0 = 不调整）"; }
    std::string outDirHeader() const override { return "输出文件夹"; }
    std::string outDirDefault() const override { return "原图旁边"; }
    std::string chooseFolder() const override { return "选择…"; }
    std::string resetFolder() const override { return "默认"; }
    std::string filesHeader() const override { return "图片"; }
    std::string addFiles() const override { return "添加图片…"; }
    std::string imagesFilter() const override { return "图片"; }
    std::string allFilesFilter() const override { return "所有文件"; }
    std::string clearList() const override { return "清空列表"; }
    std::string emptyFiles() const override { return "添加要压缩的照片"; }
    std::string remove() const override { return "移除"; }
    // The first literal ends in a space to part the Latin "JPEG" from the Chinese text that
    // continues in the next one. Full-width punctuation carries its own spacing, so no space
    // follows it.
    std::string infoText() const override {
        return "目标大小模式用二分法找出能压进限制的 JPEG "
               "质量，最长边选项会把过大的照片缩小。透明区域会被填成白色；原文件绝不会被覆盖。";
    }
    // Chinese nouns do not change with number, so one sentence serves any count. The measure word
    // 张 must stay between number and noun: 5 gives "压缩 5 张照片".
    std::string compressButton(int count) const override {
        return std::string("压缩 ") + number(count) + " 张照片";
    }
    std::string idleTitle() const override { return "照片更小，观感不变"; }
    std::string idleSubtitle() const override {
        return "选择 JPEG 质量或精确的目标大小 —— 文件全部在本机处理，不会上传任何内容。";
    }
    std::string compressing() const override { return "正在压缩…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("已完成 ") + number(done) + " / " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("共节省 ") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("节省 ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("质量 ") + number(quality);
    }
    // In compressFile a miss means target-size mode with output strictly larger than the target.
    // With a target of 500000 bytes, 500000 is a hit and 500001 a miss, and the file is written
    // either way.
    std::string targetMissed() const override { return "未达到目标大小"; }
    std::string statusMissing() const override { return "找不到文件"; }
    std::string statusUnsupported() const override { return "不支持的图片"; }
    // Other failures reach the outcome as exception messages or fixed English texts such as "Out
    // of memory", which are not translated here.
    std::string statusFailed() const override { return "失败"; }
};

}  // namespace

// The object is const and has only const methods, so callers on different threads can share the
// reference.
const AppStrings& appStringsZh() {
    static const AppStringsZh instance;
    return instance;
}

}  // namespace pelmora
