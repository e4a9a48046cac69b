// Fixture of the application module's tests: fresh user folders, a program file path
// inside them, a clock that tells the time it is given and a recorder of the
// reports of unhandled failures.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

#include "comun/Defines_u.h"
#include "dobles.h"
#include "entorno.h"
#include "marca_modulo.h"
#include "marco/qt/Errores_u.h"
#include "plataforma/archivos.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"

class PruebaModulo : public testing::Test {
 protected:
  void SetUp() override {
    anterior_ = FijarReportadorErrores([this](const QString& m) { reportes.append(m); });
    Programa("a/Cambiolo.exe");
  }
  void TearDown() override {
    plataforma::EstablecerRutaPrograma(u"");
    FijarReportadorErrores(anterior_);
  }

  // Makes the program file `relativa` below the temporary folder; its folder is
  // created unless told otherwise.
  std::filesystem::path Programa(const std::string& relativa, bool crearCarpeta = true) {
    const std::filesystem::path p = env.Raiz() / relativa;
    if (crearCarpeta) std::filesystem::create_directories(p.parent_path());
    plataforma::EstablecerRutaPrograma(plataforma::DesdeUtf8(p.string()));
    return p;
  }

  static QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

  EntornoTemporal env;
  std::shared_ptr<RelojFijo> reloj =
      std::make_shared<RelojFijo>(plataforma::FechaHora{2024, 3, 5, 14, 7, 9});
  QStringList reportes;

 private:
  ReportadorErrores anterior_;
};
