// Writes the pictures a start shows as the pixels the screen takes, into a C++ source
// the program is built with: each picture decoded from its PNG once, here, and then
// never again at run time. Opaque pictures as RGB32, the others premultiplied
// (ARGB32_Premultiplied): the forms the toolkit's raster painting uses, so that
// neither the decoding nor a conversion runs at a start.
//
// Usage: pixeles_recursos <output .cpp> <name>=<png>...
#include <QImage>
#include <QString>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Transparente(const QImage& imagen) {
  const QImage a = imagen.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y) {
    const auto* fila = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (qAlpha(fila[x]) != 255) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: %s <salida.cpp> <nombre>=<png>...\n", argv[0]);
    return 2;
  }
  std::string salida =
      "// Written by recursos/herramientas/pixeles_recursos.cpp from the PNG pictures.\n"
      "#include \"recursos/pixeles.h\"\n\nnamespace {\n\n";
  std::vector<std::string> entradas;
  for (int i = 2; i < argc; ++i) {
    const std::string argumento = argv[i];
    const size_t igual = argumento.find('=');
    if (igual == std::string::npos) return 2;
    const std::string nombre = argumento.substr(0, igual);
    QImage imagen(QString::fromStdString(argumento.substr(igual + 1)), "PNG");
    if (imagen.isNull()) {
      std::fprintf(stderr, "no se pudo leer %s\n", argv[i]);
      return 1;
    }
    const bool alfa = Transparente(imagen);
    imagen =
        imagen.convertToFormat(alfa ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    std::string id = "k";
    for (char c : nombre) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    salida += "const uint32_t " + id + "[] = {";
    char numero[32];
    for (int y = 0; y < imagen.height(); ++y) {
      const auto* fila = reinterpret_cast<const uint32_t*>(imagen.constScanLine(y));
      for (int x = 0; x < imagen.width(); ++x) {
        std::snprintf(numero, sizeof numero, "%s0x%08x,", (x % 8) ? "" : "\n    ", fila[x]);
        salida += numero;
      }
    }
    salida += "\n};\n\n";
    entradas.push_back("    {\"" + nombre + "\", " + std::to_string(imagen.width()) + ", " +
                       std::to_string(imagen.height()) + ", " + (alfa ? "true" : "false") + ", " +
                       id + "},\n");
  }
  salida += "const PixelesRecurso kTodos[] = {\n";
  for (const std::string& e : entradas) salida += e;
  salida +=
      "};\n\n}  // namespace\n\nconst PixelesRecurso* BuscarPixeles(std::string_view nombre) {\n"
      "  for (const PixelesRecurso& p : kTodos)\n"
      "    if (nombre == p.nombre) return &p;\n"
      "  return nullptr;\n}\n";
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(salida.data(), 1, salida.size(), f) != salida.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "no se pudo escribir %s\n", argv[1]);
    return 1;
  }
  return 0;
}
