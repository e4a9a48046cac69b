#!/usr/bin/env python3
"""Checks the layering of the sources: each library includes only the libraries below it,
names every project header by its folder ("plataforma/archivos.h"), and no header reaches
itself through the headers it includes. Run by CTest; prints each breach and fails."""
import os
import re
import sys

# What each library's sources may include besides their own folder.
PERMITIDAS = {
    'plataforma': set(),
    'plataforma/linux': {'plataforma'},
    'plataforma/win': {'plataforma'},
    'comun': {'plataforma'},
    'red': {'plataforma'},
    'recursos': set(),
    'recursos/qt': {'recursos'},
    # The Win32 toolkit the Windows fronts draw with.
    'win32': {'plataforma'},
    'cotizador/nucleo': {'comun', 'plataforma'},
    'cotizador/nucleo/presentacion': {'cotizador/nucleo', 'comun', 'plataforma'},
    'cotizador/http': {'cotizador/nucleo', 'red', 'comun', 'plataforma'},
    # The fronts draw over the core; the fetch reaches them only through cotizador/http.
    'cotizador/qt': {'cotizador/nucleo', 'cotizador/nucleo/presentacion', 'comun', 'plataforma',
                     'recursos/qt'},
    # Tools built beside the window for people to look at what it draws.
    'cotizador/qt/herramientas': {'cotizador/qt', 'cotizador/nucleo', 'cotizador/nucleo/presentacion'},
    'cotizador/win': {'cotizador/nucleo', 'cotizador/nucleo/presentacion', 'marco/win', 'win32',
                      'comun', 'plataforma', 'recursos'},
    # The Win32 dialogs alone, for people to look at.
    'cotizador/win/herramientas': {'cotizador/win', 'cotizador/nucleo', 'cotizador/nucleo/presentacion',
                                   'marco/win', 'win32', 'plataforma'},
    'marco/nucleo': {'comun', 'plataforma'},
    'marco/qt': {'marco/nucleo', 'comun', 'plataforma', 'recursos/qt'},
    'marco/win': {'marco/nucleo', 'win32', 'comun', 'plataforma', 'recursos'},
    'programa/nucleo': {'cotizador/nucleo', 'comun', 'plataforma'},
    'programa/qt': {'programa/nucleo', 'cotizador/qt', 'cotizador/nucleo', 'cotizador/nucleo/presentacion',
                    'cotizador/http', 'marco/qt', 'marco/nucleo', 'comun', 'plataforma', 'recursos/qt'},
    'programa/win': {'programa/nucleo', 'cotizador/win', 'cotizador/nucleo', 'cotizador/nucleo/presentacion',
                     'cotizador/http', 'marco/win', 'marco/nucleo', 'win32', 'comun', 'plataforma',
                     'recursos'},
}
# Longest first, so that a file of cotizador/nucleo is not taken for one of cotizador.
LIBRERIAS = sorted(PERMITIDAS, key=len, reverse=True)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SISTEMA = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
QT = re.compile(r'^Q[A-Za-z]*$|^Qt[A-Za-z]+/')


def Front(ruta, nombre):
    """True when `ruta` is a file of a `nombre` front (a qt/ or win/ folder and what is
    under it), where that toolkit's headers belong."""
    return ('/' + nombre + '/') in ('/' + os.path.dirname(ruta) + '/')


def PuedeIncluirWindows(ruta):
    # The Win32 fronts and toolkit, and the platform layer's one file per system.
    return (Front(ruta, 'win') or ruta.startswith('win32/') or
            re.search(r'_win\.(cpp|h)$', ruta) is not None)


def Libreria(ruta):
    for l in LIBRERIAS:
        if ruta.startswith(l + '/') and '/' not in ruta[len(l) + 1:]:
            return l
    return None


def main(raiz):
    fuentes = []
    for carpeta in {l.split('/')[0] for l in PERMITIDAS}:
        for d, _, nombres in os.walk(os.path.join(raiz, carpeta)):
            for n in nombres:
                if n.endswith(('.cpp', '.h')):
                    fuentes.append(os.path.relpath(os.path.join(d, n), raiz))
    cabeceras = {f for f in fuentes if f.endswith('.h')}
    por_nombre = {}
    for c in cabeceras:
        por_nombre.setdefault(os.path.basename(c), []).append(c)
    fallos = []
    incluye = {}
    for f in sorted(fuentes):
        propia = Libreria(f)
        texto = open(os.path.join(raiz, f), encoding='utf-8').read()
        incluye[f] = []
        for sistema in SISTEMA.findall(texto):
            # The tools that draw the pictures are Qt programs of their own.
            if QT.search(sistema) and not Front(f, 'qt') and not f.startswith('recursos/herramientas/'):
                fallos.append(f'{f}: includes <{sistema}>, and only a qt/ folder draws with Qt')
            if sistema.lower() == 'windows.h' and not PuedeIncluirWindows(f):
                fallos.append(f'{f}: includes <windows.h> outside the Win32 fronts and toolkit')
        for destino in INCLUDE.findall(texto):
            if destino in cabeceras:
                otra = Libreria(destino)
                incluye[f].append(destino)
                if otra != propia and otra not in PERMITIDAS[propia]:
                    fallos.append(f'{f}: includes {destino}, and {propia} may not include {otra}')
            elif os.path.basename(destino) in por_nombre and '/' not in destino:
                fallos.append(f'{f}: includes "{destino}" without its folder '
                              f'({" or ".join(sorted(por_nombre[destino]))})')
    # A header that reaches itself again through what it includes.
    estado = {}

    def Visitar(c, camino):
        estado[c] = 1
        for d in incluye.get(c, []):
            if estado.get(d) == 1:
                ciclo = camino[camino.index(d):] + [d] if d in camino else [c, d]
                fallos.append('headers include each other: ' + ' -> '.join(ciclo))
            elif d not in estado:
                Visitar(d, camino + [d])
        estado[c] = 2

    for c in sorted(cabeceras):
        if c not in estado:
            Visitar(c, [c])
    for f in fallos:
        print(f)
    print(f'{len(fuentes)} sources, {len(fallos)} breaches')
    return 1 if fallos else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')))
