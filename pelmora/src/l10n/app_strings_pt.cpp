// The compressor's texts in Portuguese.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Answers each text request of the AppStrings interface, either with a fixed literal or by putting
// whole numbers into a sentence. The numbers go through number(), and the only choice made on a
// value is the singular or plural wording of the compress button. Nothing is stored between calls,
// so one constant instance, handed out by the function at the end, can serve every caller.
class AppStringsPt final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Qualidade"; }
    std::string modeTarget() const override { return "Tamanho desejado"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Qualidade do JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Tamanho desejado"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // Only the separator text is handed out here. The lines built in this class take int values,
    // so none of them uses it.
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Lado máximo (px, 0 = não alterar)"; }
    std::string outDirHeader() const override { return "Pasta de saída"; }
    std::string outDirDefault() const override { return "Ao lado do original"; }
    std::string chooseFolder() const override { return "Escolher…"; }
    std::string resetFolder() const override { return "Padrão"; }
    std::string filesHeader() const override { return "Imagens"; }
    std::string addFiles() const override { return "Adicionar imagens…"; }
    std::string imagesFilter() const override { return "Imagens"; }
    std::string allFilesFilter() const override { return "Todos os arquivos"; }
    std::string clearList() const override { return "Limpar lista"; }
    std::string emptyFiles() const override { return "Adicione fotos para comprimir"; }
    std::string remove() const override { return "Remover"; }
    // The white background mentioned here is the 255, 255, 255 canvas that fitAndFlatten draws
    // images with alpha onto. Keep the wording in step with that code if the fill colour changes.
    std::string infoText() const override {
        return "O modo tamanho desejado usa busca binária para achar a qualidade JPEG que cabe no "
               "seu limite, e a opção de lado máximo reduz fotos grandes demais. A transparência é "
               "achatada sobre branco; os originais nunca são sobrescritos.";
    }
    std::string compressButton(int count) const override {
        // Only a count of exactly 1 takes the singular, with the digit written into the literal.
        // Zero falls to the plural branch and gives "Comprimir 0 imagens".
        return count == 1 ? std::string("Comprimir 1 imagem")
                          : std::string("Comprimir ") + number(count) + " imagens";
    }
    std::string idleTitle() const override { return "Fotos menores, mesma aparência"; }
    std::string idleSubtitle() const override {
        return "Escolha uma qualidade JPEG ou um tamanho desejado exato — os arquivos são "
               "processados localmente, nada é enviado.";
    }
    std::string compressing() const override { return "Comprimindo…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("concluídas ") + number(done) + " de " + number(total);
    }
    // The percentage is printed as passed, so working it out and rounding it is up to the caller.
    // A value of 40 gives "Total economizado: 40%".
    std::string headerSaved(int percent) const override {
        return std::string("Total economizado: ") + number(percent) + "%";
    }
    std::string savedLine(int percent) const override {
        return std::string("economizado ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("qualidade ") + number(quality);
    }
    std::string targetMissed() const override { return "meta não atingida"; }
    std::string statusMissing() const override { return "Arquivo não encontrado"; }
    std::string statusUnsupported() const override { return "Imagem não compatível"; }
    std::string statusFailed() const override { return "Falhou"; }
};

}  // namespace

// Returns the same object on each call. Callers get a reference to a const object and must not
// delete it.
const AppStrings& appStringsPt() {
    static const AppStringsPt instance;
    return instance;
}

}  // namespace pelmora
