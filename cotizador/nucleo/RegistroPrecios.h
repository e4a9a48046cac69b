// The recording of price changes: the last known prices, the settings file, the
// journal and the sound. No toolkit here: the window is told what to show through
// VistaPrecios, so the rules run the same under a test, a fuzzer or another front end.
// What a page gave goes back to the caller (the refresh cycle), never through the view.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/LecturaPagina.h"
#include "plataforma/archivos.h"
#include "plataforma/reloj.h"
#include "plataforma/sonido.h"

namespace cotizador::nucleo {

// What the window shows of the recording.
class VistaPrecios {
 public:
  virtual ~VistaPrecios() = default;
  // The label of the price: "$" and the value.
  virtual void MostrarPrecio(Precio precio, int32_t valor) = 0;
  // The journal box shows this journal afresh (it was loaded or replaced).
  virtual void MostrarDiario(const Diario& diario) = 0;
  // `agregado` (CR LF line breaks) was added at the end of the journal shown.
  virtual void AgregarAlDiario(const Diario& diario, std::u16string_view agregado) = 0;
};

struct DependenciasRegistro {
  std::u16string carpetaDatos;  // holds Cambiolo.ini, memo.txt, Cambiolo.wav
  std::shared_ptr<plataforma::Reloj> reloj = plataforma::RelojSistema();
  std::shared_ptr<plataforma::ReproductorSonido> sonido;  // none: silent
};

class RegistroPrecios {
 public:
  RegistroPrecios(DependenciasRegistro dependencias, VistaPrecios& vista);

  // Loads the journal and then the last known prices. Lines kept at an earlier closing
  // in memo.pendiente.txt are added to the journal first, those it holds already
  // excepted; then, where the journal's last value of a price is not the settings
  // file's (a run ended between the two writes of a change), the missing line is
  // recorded, marked as recovered. Nothing else is recorded. A stored value that cannot
  // be read gives the journal's last value instead, and recovers nothing. A journal
  // file that exists but cannot be read ends the loading with its failure once the
  // prices are loaded, and the file's lines are never replaced by what this run adds.
  // Something other than a file at the journal's place (a folder, a pipe) is skipped
  // the same way.
  void Cargar();

  int32_t Compra() const { return compra_; }
  int32_t Venta() const { return venta_; }
  // The price as the loading found it, before any page: the settings file's, or the
  // journal's last where the stored one cannot be read; nothing for a price no earlier
  // run left.
  std::optional<int32_t> Cargado(Precio precio) const {
    return precio == Precio::Compra ? compraCargada_ : ventaCargada_;
  }
  // Records a change of the price (settings file, journal line, sound for the selling
  // price) and shows the value. A settings file that cannot be written stops it with
  // that failure before anything else happens.
  void Fijar(Precio precio, int32_t valor);

  // Reads the buying and then the selling price out of the page and records each; gives
  // what the page gave. A price that fails the conversion, or a failed recording, ends
  // it at once with that failure.
  LecturaPagina LeerPrecios(std::u16string_view pagina);

  // Adds one line to the journal and writes it to the journal file; file-system
  // failures of the write are not reported: the line waits for the next attempt.
  void AgregarMemo(const std::u16string& linea);

  // Writes the journal lines that could not be written yet (a full disk, a read-only
  // file, a journal that could not be read); true when none is left waiting.
  bool GrabarPendientes();
  // The journal lines not in the journal file yet, oldest first.
  const std::vector<std::u16string>& LineasPendientes() const { return pendientes_; }
  // Keeps the lines not in the journal file yet in memo.pendiente.txt, beside it, for
  // the next start to add to the journal; false when that file cannot be written
  // either. Nothing waiting: nothing to keep.
  bool GuardarPendientes();
  const std::u16string& ArchivoPendientes() const { return pendiente_; }

  const Diario& DiarioEnMemoria() const { return diario_; }
  // The journal file's bytes without reading it: those held here, while the file is
  // still the version last read or written and holds all of them. Nothing otherwise
  // (changed by another hand, or lines waiting to be written).
  std::optional<std::string_view> BytesDelArchivoDiario() const;
  // The journal as it is kept in memo.txt (CR LF line breaks).
  std::u16string TextoDiario() const { return diario_.Texto(); }
  const std::u16string& ArchivoDiario() const { return memo_; }

 private:
  void CargarPrecios();
  bool VolverALeerDiario();
  bool GrabarEnDiario();
  bool TomarDiarioDelArchivo();
  void JuntarConElArchivo(plataforma::ContenidoArchivo&& contenido);
  void TomarPendientesGuardados();
  void RecuperarCambios();
  void Anotar(const std::u16string& linea);

  DependenciasRegistro dep_;
  VistaPrecios& vista_;
  std::u16string ini_, memo_, pendiente_;
  int32_t compra_ = 0;
  int32_t venta_ = 0;
  std::optional<int32_t> compraCargada_, ventaCargada_;

  Diario diario_;
  // The journal file is `version_` and holds the journal's first `escritos_` bytes:
  // while it stays that version, the rest is appended to it instead of rewriting it
  // whole. No version: the next write replaces the file.
  std::optional<plataforma::VersionArchivo> version_;
  size_t escritos_ = 0;
  // The lines added and not in the file yet, oldest first.
  std::vector<std::u16string> pendientes_;
  // memo.pendiente.txt's lines are among pendientes_: the file goes once they are in
  // the journal file. Otherwise a file there (not read, as the journal could not be)
  // is only ever added to.
  bool pendientesTomados_ = false;
  // memo.txt existed but could not be read at loading: the journal holds only the
  // lines added since, which are joined to the file's own lines once it reads again,
  // rather than replace them.
  bool diarioIlegible_ = false;
};

}  // namespace cotizador::nucleo
