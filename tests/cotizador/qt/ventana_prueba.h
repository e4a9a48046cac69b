// A main window over fresh user folders, with a fixed clock and a sound player that
// only records what it was asked to play.
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/http/ObtencionHttp.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/qt/Main_u.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/reloj.h"
#include "plataforma/sonido.h"
#include "plataforma/texto.h"

class VentanaPrueba : public ::testing::Test {
 protected:
  VentanaPrueba() { std::filesystem::create_directories(datos); }

  std::unique_ptr<TMain> Crear() {
    DependenciasMain dep;
    dep.carpetaDatos = plataforma::DesdeUtf8(datos.string());
    dep.carpetaAplicacion = plataforma::DesdeUtf8(aplicacion.string());
    dep.direccion = direccion;
    dep.reloj = reloj;
    dep.sonido = sonido;
    dep.registro = registro;
    dep.mostrarError = [this](const QString& m) { errores.push_back(m.toStdString()); };
    dep.avisos = avisos;
    dep.bandeja = bandeja;
    dep.obtener = obtener ? obtener : cotizador::http::ObtenerPorHttp();
    auto w = std::make_unique<TMain>(std::move(dep));
    // Tests drive the ticks themselves.
    w->Timer1->stop();
    return w;
  }

  std::string Diario() const { return LeerTodo(datos / "memo.txt"); }
  std::string Ini() const { return LeerTodo(datos / "Cambiolo.ini"); }

  EntornoTemporal entorno;
  std::filesystem::path datos = entorno.Datos() / "korvex";
  std::filesystem::path aplicacion = entorno.Raiz();
  std::u16string direccion = u"http://127.0.0.1:9/";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::shared_ptr<ReproductorGrabador> sonido = std::make_shared<ReproductorGrabador>();
  plataforma::AlmacenRegistro* registro = nullptr;
  std::shared_ptr<cotizador::nucleo::Notificador> avisos;
  bool bandeja = false;
  cotizador::nucleo::FuncionObtener obtener;  // none: the real fetch over HTTP(S)
  std::vector<std::string> errores;
};

// Runs the event loop until the refresh under way, if any, has ended and its outcome is
// on show: the fetch runs off the window's thread.
inline void EsperarActualizacion(TMain& w) {
  if (!w.Actualizando()) return;
  QEventLoop bucle;
  QObject::connect(&w, &TMain::ActualizacionTerminada, &bucle, &QEventLoop::quit);
  bucle.exec();
}

// A dark desktop theme as the platform hands it to the toolkit: light texts on dark
// fills, also as the palettes it gives some widget classes of their own.
inline QPalette PaletaOscura() {
  QPalette p(QColor(230, 230, 230), QColor(60, 60, 60), QColor(90, 90, 90), QColor(20, 20, 20),
             QColor(45, 45, 45), QColor(235, 235, 235), Qt::white, QColor(30, 30, 30),
             QColor(43, 43, 43));
  p.setColor(QPalette::Highlight, QColor(60, 110, 200));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  return p;
}

// One tick, and the refresh it started, if any, to its end. True when a refresh ran.
inline bool TicYEspera(TMain& w) {
  w.Timer1Timer();
  if (!w.Actualizando()) return false;
  EsperarActualizacion(w);
  return true;
}

// A quote page with the given number texts after the markers (none: marker left out).
inline std::u16string Pagina(const std::optional<std::u16string>& compra,
                             const std::optional<std::u16string>& venta) {
  std::u16string p = u"<html><body>\n";
  if (compra) p += std::u16string(cotizador::nucleo::kMarcadorCompra) + *compra + u"</div></div>\n";
  if (venta) p += std::u16string(cotizador::nucleo::kMarcadorVenta) + *venta + u"</div></div>\n";
  return p + u"</body></html>\n";
}

// The same page as the server sends it.
inline std::string PaginaUtf8(const char* compra, const char* venta) {
  return plataforma::Utf8(Pagina(plataforma::DesdeUtf8(compra), plataforma::DesdeUtf8(venta)));
}
