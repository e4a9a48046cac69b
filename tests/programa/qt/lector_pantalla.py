#!/usr/bin/env python3
"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does,
and checks it: every element has a name, both prices are there as text, and the
journal's text holds every line, its newest last, readable line by line."""
import sys
import time

import pyatspi

APLICACION = sys.argv[1]
fallos = []


def aplicacion():
    escritorio = pyatspi.Registry.getDesktop(0)
    for i in range(escritorio.childCount):
        a = escritorio.getChildAtIndex(i)
        if a is not None and a.name == APLICACION:
            return a
    return None


def nodos(n):
    yield n
    for i in range(n.childCount):
        hijo = n.getChildAtIndex(i)
        if hijo is not None:
            yield from nodos(hijo)


def texto(n):
    t = n.queryText()
    return t.getText(0, -1)


def esperar(condicion, segundos=30):
    fin = time.time() + segundos
    while time.time() < fin:
        r = condicion()
        if r:
            return r
        time.sleep(0.2)
    return None


def por_nombre(app, prefijo):
    return next((n for n in nodos(app) if n.name.startswith(prefijo)), None)


app = esperar(aplicacion)
if app is None:
    sys.exit(f"{APLICACION} is not on the accessibility bus")

# The first refresh gives the server's prices; the names say them once it has.
compra = esperar(lambda: (n := por_nombre(app, "Precio de compra")) and "$" in n.name and n)
if compra is None:
    sys.exit("no buying price in the tree")
for prefijo, nombre, valor in (("Precio de compra", "Precio de compra: $1020", "$1020"),
                               ("Precio de venta", "Precio de venta: $1065", "$1065")):
    n = esperar(lambda: (m := por_nombre(app, prefijo)) and m.name == nombre and m, 10)
    if n is None:
        fallos.append(f"no element named {nombre!r}")
    elif texto(n) != valor:
        fallos.append(f"{nombre!r}: text {texto(n)!r}, not {valor!r}")

sin_nombre = [f"{n.getRoleName()} in {n.parent.name!r}" for n in nodos(app) if not n.name.strip()]
if sin_nombre:
    fallos.append("elements without a name: " + ", ".join(sin_nombre))

diario = por_nombre(app, "Diario de cambios de precio")
if diario is None:
    fallos.append("no journal in the tree")
else:
    lineas = texto(diario).split("\n")
    if lineas[:2] != ["13/03 09:00 COMPRA 1000 -> 1010", "13/03 09:00 VENTA 1050 -> 1060"]:
        fallos.append(f"the journal's text begins {lineas[:2]!r}")
    ultima = [l for l in lineas if l][-1]
    if not ultima.endswith(" VENTA 1060 -> 1065"):
        fallos.append(f"the journal's last line is {ultima!r}")
    # Line by line, as a reader moves through it.
    t = diario.queryText()
    inicio = texto(diario).rfind(ultima)
    linea, desde, hasta = t.getTextAtOffset(inicio + 3, pyatspi.TEXT_BOUNDARY_LINE_START)
    if linea.rstrip("\n") != ultima or desde != inicio:
        fallos.append(f"the line at the last line's offset is {linea!r} from {desde}")

for f in fallos:
    print("FAIL:", f)
sys.exit(1 if fallos else 0)
