/*
 * Binds the settings root, heartbeat and log to one object, whose constructor derives the file
 * names from the program's path and whose reloj_ stamps both heartbeat and log.
 */
#include "marco/win/AplicacionWin.h"

#include <utility>

#include "comun/Funcion_u.h"
#include "marco/nucleo/ArchivosModulo.h"
#include "plataforma/archivos.h"

using comun::RutaConExtension;

TAplicacionWin::TAplicacionWin(std::u16string_view nombre) {
  Registry.FijarRaiz(u"Software\\korvex\\" + std::u16string(nombre));
  const std::u16string programa = plataforma::RutaPrograma();
  ActFilename = RutaConExtension(programa, u".act");
  IniFileName = RutaConExtension(programa, u".ini");
}

TAplicacionWin::~TAplicacionWin() {
  marco::nucleo::BorrarLatido(ActFilename);
}

void TAplicacionWin::EstoyActivo() {
  marco::nucleo::EscribirLatido(ActFilename, *reloj_);
}

void TAplicacionWin::Log(const std::u16string& s, const std::u16string& sFileName) {
  marco::nucleo::EscribirLog(s, sFileName, *reloj_);
}

void TAplicacionWin::FijarReloj(std::shared_ptr<plataforma::Reloj> reloj) {
  // Null is replaced here because EstoyActivo and Log dereference reloj_ without a test.
  reloj_ = reloj ? std::move(reloj) : plataforma::RelojSistema();
}
