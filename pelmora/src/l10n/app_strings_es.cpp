// The compressor's texts in Spanish.
#include "l10n/app_strings.h"

#include "l10n/app_strings_format.h"

namespace pelmora {

namespace {

// Supplies the Spanish wording to code that knows only the AppStrings interface. A call either
// returns a fixed literal or builds a short line around the digits from number, and the choice
// between singular and plural is made here and not by the caller. There are no fields and the
// methods are const, so the order of calls doesn't matter. appStringsEs hands out the single
// shared object.
class AppStringsEs final : public AppStrings {
  public:
    std::string modeQuality() const override { return "Calidad"; }
    std::string modeTarget() const override { return "Tamaño objetivo"; }
    std::string qualityLabel(int quality) const override {
        return std::string("Calidad JPEG: ") + number(quality);
    }
    std::string targetLabel() const override { return "Tamaño objetivo"; }
    std::string unitKb() const override { return "KB"; }
    std::string unitMb() const override { return "MB"; }
    std::string unitB() const override { return "B"; }
    // A comma, as in 1,5. It is only handed out: the lines built in this class contain whole
    // numbers.
    std::string decimalSeparator() const override { return ","; }
    std::string maxSideLabel() const override { return "Lado máximo (px, 0 = no tocar)"; }
    std::string outDirHeader() const override { return "Carpeta de salida"; }
    std::string outDirDefault() const override { return "Junto al original"; }
    std::string chooseFolder() const override { return "Elegir…"; }
    // Feminine, to agree with "Carpeta" in outDirHeader. If that noun changes, this word may have
    // to change with it.
    std::string resetFolder() const override { return "Predeterminada"; }
    std::string filesHeader() const override { return "Imágenes"; }
    std::string addFiles() const override { return "Añadir imágenes…"; }
    std::string imagesFilter() const override { return "Imágenes"; }
    std::string allFilesFilter() const override { return "Todos los archivos"; }
    std::string clearList() const override { return "Vaciar la lista"; }
    // Speaks to the user informally ("Añade"), as do "tu límite" in infoText and "Elige" in
    // idleSubtitle. New texts should keep to the same form.
    std::string emptyFiles() const override { return "Añade fotos para comprimir"; }
    std::string remove() const override { return "Quitar"; }
    std::string infoText() const override {
        return "El modo de tamaño objetivo busca por bisección la calidad JPEG que encaja en tu "
               "límite, y la opción de lado máximo reduce las fotos demasiado grandes. La "
               "transparencia se aplana sobre blanco; los originales nunca se sobrescriben.";
    }
    // Both the noun and its accent change with the number: 1 gives "Comprimir 1 imagen", 5 gives
    // "Comprimir 5 imágenes". Zero takes the plural too.
    std::string compressButton(int count) const override {
        return count == 1 ? std::string("Comprimir 1 imagen")
                          : std::string("Comprimir ") + number(count) + " imágenes";
    }
    std::string idleTitle() const override { return "Fotos más pequeñas, mismo aspecto"; }
    std::string idleSubtitle() const override {
        return "Elige una calidad JPEG o un tamaño objetivo exacto — los archivos se procesan en "
               "local, nada se sube.";
    }
    std::string compressing() const override { return "Comprimiendo…"; }
    std::string progressLine(int done, int total) const override {
        return std::string("hecho ") + number(done) + " de " + number(total);
    }
    // The sign follows the digits directly, so 42 gives "Total ahorrado: 42%". spacedPercent would
    // put a space there.
    std::string headerSaved(int percent) const override {
        return std::string("Total ahorrado: ") + number(percent) + "%";
    }
    // Starts in lower case, unlike headerSaved, which opens with a capital. The two differ in
    // wording as well, so they are separate texts and not one shared format.
    std::string savedLine(int percent) const override {
        return std::string("ahorrado ") + number(percent) + "%";
    }
    std::string qualityUsedLine(int quality) const override {
        return std::string("calidad ") + number(quality);
    }
    std::string targetMissed() const override { return "objetivo no alcanzado"; }
    std::string statusMissing() const override { return "Archivo no encontrado"; }
    std::string statusUnsupported() const override { return "Imagen no compatible"; }
    std::string statusFailed() const override { return "Error"; }
};

}  // namespace

// Every call returns the same object. The reference stays valid until the program ends, so it can
// be kept, but it isn't the caller's to free.
const AppStrings& appStringsEs() {
    static const AppStringsEs instance;
    return instance;
}

}  // namespace pelmora
