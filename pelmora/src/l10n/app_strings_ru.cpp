// The compressor's texts in Russian.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Provides the interface wording in Cyrillic, units included, behind the AppStrings base type.
// Plain labels return a literal, and lines with numbers are joined from a fixed text and number().
// The compress button also needs a noun form that agrees with the count, which it gets from
// slavicPluralForm. No state is kept, so the methods can be called in any order.
class AppStringsRu final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Качество"; }
    std::string modeTarget() const override { return "Целевой размер"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Качество JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Целевой размер"; }
    // This unit and the two below are Cyrillic letters, not Latin look-alikes, so comparing them
    // with "KB", "MB" or "B" fails. In UTF-8 this one takes 4 bytes for 2 characters, which
    // matters to code that measures text by size().
    std::string unitKb() const override { return "КБ"; }
    std::string unitMb() const override { return "МБ"; }
    std::string unitB() const override { return "Б"; }
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Макс. сторона (пикс., 0 = не трогать)"; }
    std::string outDirHeader() const override { return "Папка результата"; }
    std::string outDirDefault() const override { return "Рядом с оригиналом"; }
    std::string chooseFolder() const override { return "Выбрать…"; }
    std::string resetFolder() const override { return "По умолчанию"; }
    std::string filesHeader() const override { return "Изображения"; }
    std::string addFiles() const override { return "Добавить изображения…"; }
    std::string imagesFilter() const override { return "Изображения"; }
    std::string allFilesFilter() const override { return "Все файлы"; }
    std::string clearList() const override { return "Очистить список"; }
    std::string emptyFiles() const override { return "Добавьте фотографии для сжатия"; }
    std::string remove() const override { return "Убрать"; }
    // The text quotes the mode name from modeTarget() and the start of maxSideLabel(). If either
    // label is reworded, change it here too, or the help will name a control that the user cannot
    // find.
    std::string infoText() const override {
        return "Режим «Целевой размер» бинарным поиском подбирает качество JPEG под ваш лимит, а "
               "«макс. сторона» уменьшает гигантские фото. Прозрачность заливается белым; "
               "оригиналы никогда не перезаписываются.";
    }
    std::string compressButton(int count) const override {
        // The three forms are passed in the order used after 1, after 2 and after 5. With the last
        // form and a count of 5 the button reads "Сжать (изображений: 5)".
        const char* form = slavicPluralForm(count, "изображение", "изображения", "изображений");
        return std::string("Сжать (") + form + ": " + number(count) + ")";
    }
    std::string idleTitle() const override { return "Фотографии меньше — вид тот же"; }
    std::string idleSubtitle() const override {
        return "Выберите качество JPEG или точный целевой размер — всё обрабатывается локально, "
               "ничего не загружается.";
    }
    std::string compressing() const override { return "Сжимаем…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("готово ") + number(done) + " из " + number(total);
    }
    std::string headerSaved(int percent) const override {
        return std::string("Итого сэкономлено: ") + number(percent) + "%";
    }
    // The wording means "shrunk by", so the value is the share removed, not the share left: a file
    // going from 1000 to 600 bytes calls for 40.
    std::string savedLine(int percent) const override {
        return std::string("сжато на ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("качество ") + number(quality);
    }
    std::string targetMissed() const override { return "цель не достигнута"; }
    std::string statusMissing() const override { return "Файл не найден"; }
    std::string statusUnsupported() const override { return "Неподдерживаемое изображение"; }
    std::string statusFailed() const override { return "Ошибка"; }
};

}  // namespace

// A function-local static avoids depending on the order in which globals in different source files
// are initialised.
const AppStrings& appStringsRu() {
    static const AppStringsRu instance;
    return instance;
}

}  // namespace pelmora
