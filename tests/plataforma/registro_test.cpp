/*
 * Exercises the registry kept as text files from both sides: what is written through keys and the
 * store is compared with the bytes of the hive file, and what is put straight into the file is
 * read back through the keys. The tests on the Registro fixture share the layout of one user hive
 * under the configuration folder, while those named FormatoColmena run the parser, the lookups and
 * the writer in memory. Together they hold the hive to a few rules: an open key sees later changes
 * to the file, a write replaces the file once and only if something differs, and an unreadable
 * hive is refused and left as it was. Many comparisons take the whole text, so the order and
 * spelling of sections and values matter.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/registro_formato.h"
#include "plataforma/texto.h"
#include "valores_registro.h"

namespace fs = std::filesystem;
using plataforma::AlmacenRegistro;
using plataforma::ClaveRegistro;
using plataforma::Colmena;
using plataforma::ErrorColmena;
using plataforma::ErrorRegistro;
using plataforma::TipoValor;
using plataforma::ValorRegistro;

namespace {

const std::string kCabecera = "Windows Registry Editor Version 5.00\n\n";

class Registro : public ClavesDePrueba {
 protected:
  // The path is spelled out here and not asked of RutaColmena, so the tests that read the file
  // fail if the hive's location changes.
  fs::path Archivo() const { return entorno.Config() / "korvex/registry/HKEY_CURRENT_USER.reg"; }
};

TEST_F(Registro, RutaDeLaColmenaSigueLasReglasXdg) {
  const std::string config = entorno.Config().string();
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)),
            config + "/korvex/registry/HKEY_CURRENT_USER.reg");
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuariosPorDefecto)),
            config + "/korvex/registry/HKEY_USERS.DEFAULT.reg");

  const std::string enHome =
      entorno.Home().string() + "/.config/korvex/registry/HKEY_CURRENT_USER.reg";
  // The path is worked out again at each call: once the variable is gone, the same process gets
  // the folder under home.
  entorno.Fijar("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)), enHome);
  entorno.Fijar("XDG_CONFIG_HOME", "relativa/config");  // ignored, as the XDG rules say
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)), enHome);
}

TEST_F(Registro, CrearClaveLaDejaEnElArchivoAunqueEsteVacia) {
  EXPECT_FALSE(AbrirExistente(u"\\Software\\korvex"));
  EXPECT_FALSE(fs::exists(Archivo())) << "opening without creating must not write";

  // The folders korvex/registry do not exist yet.
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"\\Software\\korvex", true);
  ASSERT_TRUE(clave);
  // The parent Software gets no section of its own. It is still found below, because the path of a
  // longer section passes through it.
  EXPECT_EQ(LeerTodo(Archivo()), kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\n");
  // The settings are the user's alone, as the data folder is, whatever the umask.
  for (const fs::path& carpeta :
       {entorno.Config() / "korvex", entorno.Config() / "korvex/registry"})
    EXPECT_EQ(fs::status(carpeta).permissions() & fs::perms::all, fs::perms::owner_all) << carpeta;

  EXPECT_TRUE(AbrirExistente(u"SOFTWARE\\KORVEX")) << "key paths ignore case";
  EXPECT_TRUE(AbrirExistente(u"Software")) << "a key's parents exist with it";
  EXPECT_FALSE(AbrirExistente(u"Software\\korv"));
  EXPECT_FALSE(AbrirExistente(u"Software\\\\korvex"));

  // Opening it again with `crear` leaves the file as it was: the first spelling stays.
  Crear(u"software\\KORVEX");
  EXPECT_EQ(LeerTodo(Archivo()), kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\n");
}

TEST_F(Registro, CadaTipoVuelveIgualDesdeElArchivo) {
  const auto casos = CasosDeCadaTipo();
  auto clave = Crear(u"Software\\korvex\\Tipos");
  for (const auto& [nombre, valor] : casos) clave.Escribir(nombre, valor);

  auto otra = AbrirExistente(u"Software\\korvex\\Tipos");
  ASSERT_TRUE(otra);
  for (const auto& [nombre, valor] : casos) {
    SCOPED_TRACE(plataforma::Utf8(nombre));
    EXPECT_EQ(otra->Leer(nombre), valor);
  }

  // Readable by hand, in the lines registry exports use.
  const std::string texto = LeerTodo(Archivo());
  // Quotes and backslashes are escaped, so the final backslash of this text is written twice.
  // Written once, it would escape the closing quote and leave the text open.
  EXPECT_NE(texto.find("\n\"Texto\"=\"comillas \\\" y barra \\\\ al final\\\\\"\n"),
            std::string::npos);
  EXPECT_NE(texto.find("\n\"Unicode\"=\"dólar € 😀\"\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"Dword\"=dword:ffffffff\n"), std::string::npos);
  // The bytes of a Qword go lowest first, so this line stands for 0x0102030405060708.
  EXPECT_NE(texto.find("\n\"Qword\"=hex(b):08,07,06,05,04,03,02,01\n"), std::string::npos);
  // Each UTF-16 unit takes two bytes, the low one first, and a zero unit ends the text. The line
  // may break between the two bytes of a unit, as after 72 here. With 19 bytes the first line has
  // 78 characters; another byte and its comma would make 81, over the 80 checked below.
  EXPECT_NE(texto.find("\n\"Expandible\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,6b,00,6f,"
                       "00,72,\\\n  00,76,00,65,00,78,00,00,00\n"),
            std::string::npos);
  EXPECT_NE(texto.find("\n\"Lista\"=hex(7):75,00,6e,00,6f,00,00,00,"), std::string::npos);
  // The key's default value is the one with an empty name, and the file writes it as @ without
  // quotes.
  EXPECT_NE(texto.find("\n@=\"valor por defecto\"\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"nombre \\\"raro\\\" \\\\ [x]\"=dword:0000001a\n"), std::string::npos);
  // The loop steps from one newline to the next and relies on the text ending in one, as the
  // writer leaves it. Lengths are in bytes, so a letter outside ASCII counts more than once.
  for (size_t ini = 0, fin; ini < texto.size(); ini = fin + 1) {
    fin = texto.find('\n', ini);
    EXPECT_LE(fin - ini, 80u) << "long hex data is wrapped: " << texto.substr(ini, fin - ini);
  }
}

TEST_F(Registro, UnArchivoEditadoAManoSeVeAlAbrirDeNuevo) {
  auto clave = Crear(u"Software\\korvex");
  clave.EscribirTexto(u"Primero", u"1");

  // An editor saves it with CRLF, a byte-order mark, a comment and a value that goes on
  // over several lines.
  std::string texto = LeerTodo(Archivo());
  // The section repeats a key that the file already has, and its values must join the earlier
  // ones, so Primero stays readable. The hex data also tries capitals in HEX, spaces around a byte
  // and a byte of one digit, 4, read as 04.
  texto +=
      "[HKEY_CURRENT_USER\\Software\\korvex]\n"
      "; added by hand\n"
      "\"Nuevo\"=\"a mano\"\n"
      "\"Largo\"=HEX:01,02,\\\n"
      "   03 , 4\n";
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : texto) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EscribirTodo(Archivo(), crlf);

  auto otra = AbrirExistente(u"Software\\korvex");
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->LeerTexto(u"nuevo"), u"a mano");
  EXPECT_EQ(otra->LeerTexto(u"Primero"), u"1");
  EXPECT_EQ(otra->Leer(u"Largo"), Binario("\x01\x02\x03\x04"));
  EXPECT_EQ(clave.LeerTexto(u"Nuevo"), u"a mano") << "a key already open sees it too";
}

TEST_F(Registro, UnCambioEnElMismoArchivoYDelMismoTamanoSeVe) {
  // An editor that writes the file in place keeps the file itself and, changing one
  // digit, its size: only its time of last change tells that it is another version.
  auto clave = Crear(u"Software\\korvex");
  clave.EscribirTexto(u"Valor", u"1");
  // If a copy of the hive is kept in memory, this read makes sure that it holds 1 before the file
  // changes.
  EXPECT_EQ(clave.LeerTexto(u"Valor"), u"1");
  const auto antes = fs::last_write_time(Archivo());
  std::string texto = LeerTodo(Archivo());
  // The 11 characters are 7 for the quoted name, 1 for the equals sign and 3 for the quoted digit.
  // The new text is as long, so the size stays the same.
  texto.replace(texto.find("\"Valor\"=\"1\""), 11, "\"Valor\"=\"2\"");
  {
    // Opening for both reading and writing does not truncate the file. The block closes the stream
    // before the time is set, since a write flushed later would change the time again.
    std::fstream f(Archivo(), std::ios::in | std::ios::out | std::ios::binary);
    f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
  }
  // A whole second keeps the two times apart even where the filesystem stores them coarsely.
  fs::last_write_time(Archivo(), antes + std::chrono::seconds(1));
  EXPECT_EQ(clave.LeerTexto(u"Valor"), u"2");
}

TEST_F(Registro, UnaEscrituraConservaLoEscritoDesdeQueSeAbrioLaClave) {
  // Both keys are open before either writes, and primera writes last. If it put back the hive as
  // it stood when it was opened, DeLaSegunda and the key added by hand would be lost.
  auto primera = Crear(u"Software\\korvex");
  auto segunda = Crear(u"Software\\korvex");
  segunda.EscribirTexto(u"DeLaSegunda", u"2");
  EscribirTodo(Archivo(), LeerTodo(Archivo()) + "[HKEY_CURRENT_USER\\Otra]\n\"Mano\"=dword:7\n");
  primera.EscribirTexto(u"DeLaPrimera", u"1");

  auto clave = AbrirExistente(u"Software\\korvex");
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"DeLaSegunda"), u"2");
  EXPECT_EQ(clave->LeerTexto(u"DeLaPrimera"), u"1");
  auto otra = AbrirExistente(u"Otra");
  ASSERT_TRUE(otra);
  // A dword may have fewer than eight digits, so dword:7 reads as 7; the nine digits of 123456789
  // make a hive unreadable in a later test.
  EXPECT_EQ(otra->Leer(u"Mano"), Numero(TipoValor::Dword, 7));
}

TEST_F(Registro, NombresSinCasoConservanLaPrimeraGrafia) {
  auto clave = Crear(u"Software\\korvex");
  clave.EscribirTexto(u"Valor", u"1");
  clave.EscribirTexto(u"VALOR", u"2");
  EXPECT_EQ(clave.LeerTexto(u"valor"), u"2");
  // A single line shows that the second write replaced the value and did not add another under the
  // new spelling.
  EXPECT_EQ(LeerTodo(Archivo()),
            kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Valor\"=\"2\"\n\n");

  EXPECT_TRUE(clave.Borrar(u"vAlOr"));
  EXPECT_FALSE(clave.Borrar(u"Valor")) << "already gone";
  EXPECT_EQ(clave.Leer(u"Valor"), std::nullopt);
}

// How many times the hive file was put in place (renamed over) while `accion` ran.
int ReemplazosDuranteLaAccion(const fs::path& archivo, const std::function<void()>& accion) {
  // Without blocking, the read below fails once the queue is empty and so ends the loop; otherwise
  // it would wait for another event.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The watch is on the folder because a rename puts another file under the name, and a watch on
  // the file itself would stay with the replaced one. The folder must exist by now. A write in
  // place counts too, through IN_CLOSE_WRITE.
  EXPECT_GE(inotify_add_watch(fd, archivo.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  accion();
  int n = 0;
  // The bytes are read as inotify_event through a cast, so the buffer needs that type's alignment.
  alignas(inotify_event) char bufer[8192];
  for (ssize_t leidos; (leidos = ::read(fd, bufer, sizeof bufer)) > 0;)
    for (char* p = bufer; p < bufer + leidos;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      // An event without a name has len 0 and no name to compare. Events for other files in the
      // folder are passed over.
      if (e->len > 0 && archivo.filename() == e->name) ++n;
      // Events vary in size: len covers the name and the zeros that pad it, so this step lands on
      // the start of the next event.
      p += sizeof(inotify_event) + e->len;
    }
  ::close(fd);
  return n;
}

TEST_F(Registro, SoloSeEscribeLoQueCambiaYVariosValoresDeUnaVez) {
  ValorRegistro uno;
  uno.tipo = TipoValor::Dword;
  uno.numero = 1;
  ValorRegistro texto;
  texto.texto = u"a";
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true);
  ASSERT_TRUE(clave);
  // Abrir has already put the key in the file, so the single replacement counted here is that of
  // the three values together.
  EXPECT_EQ(ReemplazosDuranteLaAccion(
                Archivo(),
                [&] {
                  clave->EscribirVarios({{u"Left", uno}, {u"Top", uno}, {u"Nombre", texto}});
                }),
            1);
  const std::string escrito = LeerTodo(Archivo());
  struct Caso {
    const char* que;
    std::vector<std::pair<std::u16string, ValorRegistro>> valores;
    int reemplazos;
  };
  ValorRegistro dos = uno;
  dos.numero = 2;
  // The value is simply uno; what makes it another type is that Nombre holds a text until that
  // case runs.
  ValorRegistro textoComoNumero = uno;
  // The cases share one file and each starts from what the earlier ones left, so their order
  // matters: "names in other case" needs Nombre to be still a text, and "two changed" needs Left
  // and Top to be still 1.
  const Caso casos[] = {
      {"the same values", {{u"Left", uno}, {u"Top", uno}}, 0},
      {"names in other case", {{u"LEFT", uno}, {u"nombre", texto}}, 0},
      {"a value changed and changed back", {{u"Left", dos}, {u"Left", uno}}, 0},
      {"another type", {{u"Nombre", textoComoNumero}}, 1},
      {"two changed", {{u"Left", dos}, {u"Top", dos}}, 1},
      {"a new value", {{u"Otro", uno}}, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const std::string antes = LeerTodo(Archivo());
    // What counts is the result of the whole call against what the file holds: Left going to 2 and
    // back to 1 in one call replaces nothing.
    EXPECT_EQ(ReemplazosDuranteLaAccion(Archivo(), [&] { clave->EscribirVarios(c.valores); }),
              c.reemplazos);
    if (c.reemplazos == 0) {
      EXPECT_EQ(LeerTodo(Archivo()), antes);
    }
  }
  EXPECT_EQ(clave->Leer(u"Top"), dos);
  EXPECT_EQ(clave->Leer(u"Nombre"), textoComoNumero);
  // One value through the store: written when it changes, not when it does not.
  AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex");
  // Top has been a Dword of 2 since the case "two changed". A change of type alone would replace
  // the file, so the store must write the same type as well as the same number.
  EXPECT_EQ(ReemplazosDuranteLaAccion(Archivo(), [&] { almacen.EscribirEntero(u"", u"Top", 2); }),
            0);
  EXPECT_EQ(ReemplazosDuranteLaAccion(Archivo(), [&] { almacen.EscribirEntero(u"", u"Top", 3); }),
            1);
  EXPECT_NE(escrito, LeerTodo(Archivo()));
}

TEST_F(Registro, SinCarpetaPosibleNoHayClave) {
  // Root ignores permission bits, so a file stands where a folder must be created.
  EscribirTodo(entorno.Config() / "korvex", "not a folder");
  // Even when asked to create, Abrir reports the failure with an empty optional; it does not
  // throw.
  EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"\\Software\\korvex", true));
  EXPECT_FALSE(AbrirExistente(u"\\Software\\korvex"));

  // The hive's root always exists, but writing to it must fail loudly.
  auto raiz = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"", true);
  ASSERT_TRUE(raiz);
  EXPECT_THROW(raiz->EscribirTexto(u"x", u"y"), ErrorRegistro);
  EXPECT_FALSE(raiz->Borrar(u"x"));

  AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  EXPECT_THROW(almacen.EscribirEntero(u"Main", u"Left", 10), ErrorRegistro);
  // Reads through the store fall back to the default where writes throw, so a caller without a
  // usable folder can still go on with its defaults.
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Left", -1), -1);
}

TEST_F(Registro, UnaColmenaIlegibleNuncaSeSobrescribeYNombraSuLinea) {
  // This key is opened while the hive can still be read. Once the file is spoilt no new key can be
  // had, and the operations on an open key are tried through this one.
  auto previa = Crear(u"Software\\korvex");
  const std::string clave = "[HKEY_CURRENT_USER\\Software\\korvex]\n";
  struct Caso {
    std::string contenido;
    size_t linea;          // the line named, 0 for none
    std::u16string texto;  // that line as it stands in the file
  };
  const std::vector<Caso> ilegibles = {
      {"just some notes\n", 1, u"just some notes"},
      {"\n; a comment\nREGEDIT4\n\n" + clave, 3, u"REGEDIT4"},
      {kCabecera + "\"Suelto\"=\"before any key\"\n", 3, u"\"Suelto\"=\"before any key\""},
      {kCabecera + clave + "\"Raro\"=hex(5):01,00,00,00\n", 4, u"\"Raro\"=hex(5):01,00,00,00"},
      {kCabecera + clave + "\"Mal\"=dword:123456789\n", 4, u"\"Mal\"=dword:123456789"},
      {kCabecera + clave + "  \"Abierto\"=\"no end\n\"Otro\"=\"1\"\n", 4,
       u"  \"Abierto\"=\"no end"},
      {kCabecera + clave + "[HKEY_CURRENT_USER\\Software\\korvex\n", 4,
       u"[HKEY_CURRENT_USER\\Software\\korvex"},
      // A value continued over lines is named by its first line, with or without CRs.
      {kCabecera + clave + "\"Corto\"=hex:01,\\\n", 4, u"\"Corto\"=hex:01,\\"},
      {"Windows Registry Editor Version 5.00\r\n\r\n" + clave + "\"Largo\"=hex:01,\\\r\n  zz\r\n",
       4, u"\"Largo\"=hex:01,\\"},
      // Bytes that are not UTF-8 show as replacement characters.
      {kCabecera + clave + "\"Latin1\"=\"d\xF3lar\"\n", 4, u"\"Latin1\"=\"d\uFFFDlar\""},
      // A lone CR stays inside a line, but no name the file writes can hold one.
      {kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex\\a\rb]\n", 3,
       u"[HKEY_CURRENT_USER\\Software\\korvex\\a\rb]"},
      {kCabecera + clave + "\"a\rb\"=\"1\"\n", 4, u"\"a\rb\"=\"1\""},
      {"\xFF\xFE\x41", 0, u""},
  };
  for (const auto& c : ilegibles) {
    SCOPED_TRACE(c.contenido);
    EscribirTodo(Archivo(), c.contenido);
    EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true));
    // One key was there before the file was spoilt and the other is new; both are refused, so
    // creating a key does not start the hive afresh.
    EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\Nueva", true));
    EXPECT_THROW(previa.EscribirTexto(u"x", u"y"), ErrorRegistro);
    // Borrar reports the failure with false, while writing and reading through the same key throw.
    EXPECT_FALSE(previa.Borrar(u"Raro"));
    EXPECT_THROW(previa.Leer(u"x"), ErrorRegistro);
    // Abrir leaves no reason behind, so the file, the line and its text are checked on the
    // exception that Crear throws.
    try {
      ClaveRegistro::Crear(Colmena::UsuarioActual, u"Software\\Nueva");
      ADD_FAILURE() << "no error";
    } catch (const ErrorColmena& e) {
      EXPECT_EQ(plataforma::Utf8(e.Archivo()), Archivo().string());
      // The line is 0 when the bytes cannot be split into lines at all, as with the UTF-16 mark
      // followed by a single byte, which is half a unit.
      EXPECT_EQ(e.Linea(), c.linea);
      EXPECT_EQ(plataforma::Utf8(e.TextoLinea()), plataforma::Utf8(c.texto));
    }
    EXPECT_EQ(LeerTodo(Archivo()), c.contenido);
  }

  fs::remove(Archivo());
  // A folder under the hive's name cannot be read as a hive either. It must be reported like the
  // others and stay in place.
  fs::create_directory(Archivo());
  EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true));
  EXPECT_THROW(ClaveRegistro::Crear(Colmena::UsuarioActual, u"Software"), ErrorColmena);
  EXPECT_TRUE(fs::is_directory(Archivo()));
}

TEST_F(Registro, DosProcesosQueEscribenALaVezNoPierdenNingunValor) {
  // Every write reads the hive, changes one value and replaces the file whole; two
  // processes doing that at once undo each other's values unless each change holds the
  // hive for itself from the read to the replace.
  constexpr int kPorProceso = 150;
  // Each process writes names of its own, so no value is overwritten by the other one on purpose
  // and a missing name means a lost write.
  const std::vector<std::string> prefijos = {"A", "B"};
  int salida[2];
  // The pipe is the starting gate: the children wait in read until the parent writes, after both
  // have been forked.
  ASSERT_EQ(::pipe(salida), 0);
  std::vector<pid_t> hijos;
  for (const std::string& prefijo : prefijos) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on each path below, exceptions included. Returning from here
    // would run the rest of the test and the fixture's clean-up a second time. Code 1 means an
    // exception, 2 that the key did not open and 3 that no start byte came.
    if (pid == 0) {
      ::alarm(120);  // never outlives a stuck test
      ::close(salida[1]);
      char c;
      if (::read(salida[0], &c, 1) != 1) ::_exit(3);  // both start together
      try {
        for (int i = 0; i < kPorProceso; ++i) {
          // The key is opened afresh in each round, and with creation on, since either process may
          // be the first to need it.
          auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true);
          if (!clave) ::_exit(2);
          const std::u16string n = plataforma::DesdeUtf8(prefijo + std::to_string(i));
          clave->EscribirTexto(n, n);
        }
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    hijos.push_back(pid);
  }
  ::close(salida[0]);
  // The two bytes are one for each child. A third prefix would need a third byte, or one child
  // would read the end of the pipe and leave with code 3.
  ASSERT_EQ(::write(salida[1], "go", 2), 2);
  ::close(salida[1]);
  for (pid_t pid : hijos) {
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    // A child ended by its alarm dies from a signal, so WIFEXITED is false and it counts as failed
    // too.
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "writer " << pid << " failed";
  }

  auto clave = AbrirExistente(u"Software\\korvex");
  ASSERT_TRUE(clave);
  std::vector<std::string> perdidos;
  for (const std::string& prefijo : prefijos) {
    for (int i = 0; i < kPorProceso; ++i) {
      const std::u16string n = plataforma::DesdeUtf8(prefijo + std::to_string(i));
      // Each value is its own name. A lost one reads as an empty text and a mixed-up one as
      // another name, so both differ from n.
      if (clave->LeerTexto(n) != n) perdidos.push_back(plataforma::Utf8(n));
    }
  }
  // The message is built only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(perdidos.empty()) << perdidos.size() << " of " << 2 * kPorProceso
                                << " values lost, the first " << perdidos.front();
}

TEST(FormatoColmena, LeeLasTresCodificacionesDelMismoModo) {
  const std::u16string texto =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Control Panel\\International]\r\n"
      u"\"sDecimal\"=\".\"\r\n"
      u"@=\"dólar\"\r\n\r\n";
  // The same text is encoded by hand, each unit with its low byte first, as the mark FF FE
  // announces.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : texto) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string utf8 = plataforma::Utf8(texto);
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, utf16}) {
    auto c = plataforma::AnalizarColmena(bytes);
    ASSERT_EQ(c.Secciones().size(), 1u);
    EXPECT_EQ(c.Secciones()[0].Ruta(), u"HKEY_CURRENT_USER\\Control Panel\\International");
    ASSERT_EQ(c.Secciones()[0].Valores().size(), 2u);
    EXPECT_EQ(c.Secciones()[0].Valores()[0].valor, Texto(u"."));
    EXPECT_EQ(c.Secciones()[0].Valores()[1].nombre, u"");
    EXPECT_EQ(c.Secciones()[0].Valores()[1].valor, Texto(u"dólar"));
  }
  // Empty content is a hive without keys, although content without the header is refused. A UTF-16
  // mark followed by an odd byte is an error.
  EXPECT_TRUE(plataforma::AnalizarColmena("").Secciones().empty());
  EXPECT_THROW(plataforma::AnalizarColmena("\xFF\xFE\x41"), ErrorRegistro);
}

TEST(FormatoColmena, EscribirLoLeidoNoCambiaNada) {
  // Sections repeated, names that differ in case, sections that only name a parent.
  const std::string entrada =
      kCabecera +
      "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"
      "[HKEY_CURRENT_USER\\B\\C]\n\"y\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\n"
      "[hkey_current_user\\a]\n\"X\"=\"2\"\n\"z\"=hex(1):0a,00,00,00\n\n";
  auto leido = plataforma::AnalizarColmena(entrada);
  // Three sections are read as two: the last differs from the first only in case, so X replaces
  // the value of x where it stands and z is added after it.
  ASSERT_EQ(leido.Secciones().size(), 2u);
  ASSERT_EQ(leido.Secciones()[0].Valores().size(), 2u);
  EXPECT_EQ(leido.Secciones()[0].Valores()[0].nombre, u"x");
  EXPECT_EQ(leido.Secciones()[0].Valores()[0].valor, Texto(u"2"));
  // hex(1) is a text given as bytes: 0a,00 is the line feed and 00,00 the closing zero, which is
  // not part of the value read.
  EXPECT_EQ(leido.Secciones()[0].Valores()[1].valor, Texto(u"\n"));
  // Each item of a list ends in a zero unit and one more closes the list, so the five units here
  // are a, 0, b, 0, 0.
  EXPECT_EQ(leido.Secciones()[1].Valores()[0].valor, Lista({u"a", u"b"}));
  // B has no section and exists through B\C below it, but with a trailing separator the path names
  // no key.
  EXPECT_TRUE(leido.Existe(u"HKEY_CURRENT_USER\\b"));
  EXPECT_FALSE(leido.Existe(u"HKEY_CURRENT_USER\\B\\"));

  const std::string escrito = plataforma::SerializarColmena(leido);
  // The input itself is not the measure, since its repeated section is merged. What must hold
  // still is the written form: reading it and writing it again gives the same bytes.
  EXPECT_EQ(plataforma::SerializarColmena(plataforma::AnalizarColmena(escrito)), escrito);
}

TEST_F(Registro, UnaColmenaGrandeSoloCambiaEnElValorEscrito) {
  // Thousands of keys and values in an order no sorting gives: every write must leave
  // the rest of the file byte for byte as it was.
  constexpr int kClaves = 2000;
  auto linea = [](const std::string& nombre, const std::string& valor) {
    return "\"" + nombre + "\"=\"" + valor + "\"\n";
  };
  std::vector<std::string> secciones;
  for (int i = 0; i < kClaves; ++i) {
    // 7919 and 2000 share no factor, so the numbers from 0 to 1999 come up once each in a
    // scattered order: 0, 1919, 1838 and so on.
    const std::string n = std::to_string((i * 7919) % kClaves);
    std::string s = "[HKEY_CURRENT_USER\\Software\\korvex\\Clave" + n + "]\n";
    for (std::string j : {"3", "0", "4", "1", "2"}) s += linea("v" + j, n + "-" + j);
    secciones.push_back(s);
  }
  // The expected file is put together from secciones at each call, so changing the text of one
  // section gives the whole new expectation.
  auto archivo = [&] {
    std::string t = kCabecera;
    for (const auto& s : secciones) t += s + "\n";
    return t;
  };
  fs::create_directories(Archivo().parent_path());
  EscribirTodo(Archivo(), archivo());

  // The key of the 1000th section in the file.
  const std::string n = std::to_string((1000 * 7919) % kClaves);
  // For i = 1000 the formula gives 1000 again, so this is Clave1000. It is a reference, so edits
  // to s show in the next call of archivo.
  std::string& s = secciones[1000];
  // The text in antes must be present: if find gave npos, replace would throw.
  auto cambiar = [&](const std::string& antes, const std::string& despues) {
    s.replace(s.find(antes), antes.size(), despues);
  };
  auto clave = AbrirExistente(u"SOFTWARE\\KORVEX\\clave" + plataforma::DesdeUtf8(n));
  ASSERT_TRUE(clave);
  EXPECT_EQ(plataforma::Utf8(clave->LeerTexto(u"V4")), n + "-4");

  clave->EscribirTexto(u"V4", u"nuevo");
  cambiar(linea("v4", n + "-4"), linea("v4", "nuevo"));
  EXPECT_EQ(LeerTodo(Archivo()), archivo()) << "replaced where it stood, first spelling kept";

  clave->EscribirTexto(u"Otro", u"1");
  s += linea("Otro", "1");
  EXPECT_EQ(LeerTodo(Archivo()), archivo()) << "a new value goes last in its key";

  EXPECT_TRUE(clave->Borrar(u"v0"));
  cambiar(linea("v0", n + "-0"), "");
  EXPECT_EQ(LeerTodo(Archivo()), archivo());

  // After a value left the middle of the key, every name still finds its own value.
  clave->EscribirTexto(u"v1", u"uno");
  cambiar(linea("v1", n + "-1"), linea("v1", "uno"));
  EXPECT_EQ(LeerTodo(Archivo()), archivo());
  std::vector<std::pair<std::string, std::string>> leidos;
  for (const auto& [nombre, valor] : plataforma::ValoresDeClave(
           Colmena::UsuarioActual, u"Software\\korvex\\Clave" + plataforma::DesdeUtf8(n)))
    leidos.emplace_back(plataforma::Utf8(nombre), plataforma::Utf8(valor.texto));
  // This is the file's order, 3, 0, 4, 1, 2, with v0 taken out and Otro at the end.
  const std::vector<std::pair<std::string, std::string>> esperados = {
      {"v3", n + "-3"}, {"v4", "nuevo"}, {"v1", "uno"}, {"v2", n + "-2"}, {"Otro", "1"}};
  EXPECT_EQ(leidos, esperados);
}

// The hive kept the plain way: sections and values searched one by one, as the
// format's indexes must answer.
class ColmenaSimple {
 public:
  using Valores = std::vector<std::pair<std::u16string, ValorRegistro>>;
  struct Seccion {
    std::u16string ruta;
    Valores valores;
  };

  // The pointer leads into secciones and may dangle once Crear adds a section, so it has to be
  // used before that.
  Seccion* Buscar(std::u16string_view ruta) {
    for (auto& s : secciones)
      if (plataforma::IgualSinCasoLatin1(s.ruta, ruta)) return &s;
    return nullptr;
  }
  bool Existe(std::u16string_view ruta) const {
    for (const auto& s : secciones) {
      const std::u16string_view r = s.ruta;
      if (plataforma::IgualSinCasoLatin1(r, ruta)) return true;
      // A longer path proves that ruta exists only if a separator follows the matching part: "a b"
      // does not make "a" exist. The size is compared first so that the index stays in range.
      if (r.size() > ruta.size() && r[ruta.size()] == u'\\' &&
          plataforma::IgualSinCasoLatin1(r.substr(0, ruta.size()), ruta))
        return true;
    }
    return false;
  }
  // A new section goes last and an existing one keeps its first spelling, the order and spelling
  // that the comparison expects of the real hive.
  Seccion& Crear(std::u16string_view ruta) {
    if (Seccion* s = Buscar(ruta)) return *s;
    secciones.push_back({std::u16string(ruta), {}});
    return secciones.back();
  }
  static Valores::iterator Valor(Seccion& s, std::u16string_view nombre) {
    for (auto it = s.valores.begin(); it != s.valores.end(); ++it)
      if (plataforma::IgualSinCasoLatin1(it->first, nombre)) return it;
    return s.valores.end();
  }

  std::vector<Seccion> secciones;
};

void CompararConSimple(const plataforma::ContenidoColmena& c, const ColmenaSimple& simple) {
  // Sizes are asserted before the elements are compared, so the same index is valid on both sides.
  ASSERT_EQ(c.Secciones().size(), simple.secciones.size());
  for (size_t i = 0; i < simple.secciones.size(); ++i) {
    const auto& s = c.Secciones()[i];
    const auto& esperada = simple.secciones[i];
    ASSERT_EQ(s.Ruta(), esperada.ruta);
    ASSERT_EQ(s.Valores().size(), esperada.valores.size()) << plataforma::Utf8(s.Ruta());
    for (size_t j = 0; j < esperada.valores.size(); ++j) {
      EXPECT_EQ(s.Valores()[j].nombre, esperada.valores[j].first);
      EXPECT_EQ(s.Valores()[j].valor, esperada.valores[j].second);
    }
  }
}

TEST(FormatoColmena, LosIndicesRespondenComoLaBusquedaUnoAUno) {
  // Names that match only under Latin-1 case folding (ñ/Ñ), and some that look alike
  // but never match: ÿ has its capital outside Latin-1, ß has none, × and ÷ are signs.
  const std::u16string partes[] = {u"Software", u"SOFTWARE", u"korvex", u"Ñandú", u"ñANDÚ",
                                   u"a",        u"A",        u"a b",    u"ÿ",     u"Ÿ"};
  const std::u16string nombres[] = {u"",  u"Valor", u"VALOR", u"ñ", u"Ñ",    u"ß",
                                    u"ẞ", u"×",     u"÷",     u"ÿ", u"a\\b", u"A\\B"};
  // The seed is fixed and the numbers are cut with a remainder, without the library's
  // distributions, whose results may differ between implementations. A failure therefore comes
  // back in the next run.
  std::mt19937 azar(20261216);
  auto ruta = [&] {
    std::u16string r = u"HKEY_CURRENT_USER";
    // Zero to three parts follow the root, and so few names to pick from make paths repeat often,
    // exactly or in another case.
    for (int n = static_cast<int>(azar() % 4); n > 0; --n)
      r += u"\\" + partes[azar() % std::size(partes)];
    return r;
  };
  auto nombre = [&] { return nombres[azar() % std::size(nombres)]; };

  plataforma::ContenidoColmena c;
  ColmenaSimple simple;
  int encontrados = 0;
  int existentes = 0;
  for (int vuelta = 0; vuelta < 4000; ++vuelta) {
    const std::u16string r = ruta();
    const std::u16string n = nombre();
    // Two choices in five write and one removes, so the hive fills up faster than it empties and
    // the searches have something to find.
    switch (azar() % 5) {
      case 0:
      case 1: {
        // The round's number is the value, so a stale or misplaced value cannot be taken for the
        // right one.
        const ValorRegistro v = Numero(TipoValor::Dword, static_cast<uint64_t>(vuelta));
        c.Crear(r).Poner(n, v);
        auto& s = simple.Crear(r);
        if (auto it = ColmenaSimple::Valor(s, n); it != s.valores.end())
          it->second = v;
        else
          s.valores.emplace_back(n, v);
        break;
      }
      case 2: {
        plataforma::SeccionColmena* s = c.Buscar(r);
        ColmenaSimple::Seccion* esperada = simple.Buscar(r);
        ASSERT_EQ(s != nullptr, esperada != nullptr) << plataforma::Utf8(r);
        if (!s) break;
        auto it = ColmenaSimple::Valor(*esperada, n);
        const bool habia = it != esperada->valores.end();
        // Only the value goes; a section left without values stays in the model, and the real hive
        // must keep it too.
        if (habia) esperada->valores.erase(it);
        ASSERT_EQ(s->Quitar(n), habia) << plataforma::Utf8(r) << " " << plataforma::Utf8(n);
        break;
      }
      case 3: {
        // Through a reference to const the lookup takes the const form of Buscar, where the
        // removal above uses the one that allows changes.
        const auto& constante = c;
        const plataforma::SeccionColmena* s = constante.Buscar(r);
        ColmenaSimple::Seccion* esperada = simple.Buscar(r);
        ASSERT_EQ(s != nullptr, esperada != nullptr) << plataforma::Utf8(r);
        if (!s) break;
        ASSERT_EQ(s->Ruta(), esperada->ruta);
        const plataforma::ValorConNombre* v = s->Buscar(n);
        auto it = ColmenaSimple::Valor(*esperada, n);
        ASSERT_EQ(v != nullptr, it != esperada->valores.end()) << plataforma::Utf8(n);
        if (!v) break;
        ++encontrados;
        EXPECT_EQ(v->nombre, it->first);
        EXPECT_EQ(v->valor, it->second);
        break;
      }
      case 4: {
        // Whole paths, paths cut inside a part and paths ending with a separator.
        std::u16string pregunta = r;
        // The cut leaves from nothing up to the whole path. An empty path exists in the model only
        // if a section begins with a separator, which none does here.
        if (azar() % 3 == 0) pregunta.resize(azar() % (pregunta.size() + 1));
        if (azar() % 4 == 0) pregunta += u'\\';
        const bool existe = simple.Existe(pregunta);
        existentes += existe;
        ASSERT_EQ(c.Existe(pregunta), existe) << plataforma::Utf8(pregunta);
        break;
      }
    }
  }
  // Two hives that found nothing would agree as well, so these minimums show that the comparisons
  // had real matches behind them.
  EXPECT_GT(encontrados, 200) << "the searches must also find values";
  EXPECT_GT(existentes, 200) << "and keys";
  CompararConSimple(c, simple);

  // And what the writer gives reads back to the same keys and values, in their order.
  CompararConSimple(plataforma::AnalizarColmena(plataforma::SerializarColmena(c)), simple);
}

}  // namespace
