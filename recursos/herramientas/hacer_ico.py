#!/usr/bin/env python3
"""Builds the Windows application icon from the drawn PNG pictures.

Usage: hacer_ico.py <folder of cambiolo-N.png> <output .ico>

Each size is stored as a 32-bit bottom-up DIB (BGRA colour plus the 1-bit AND mask),
the form every Windows version and resource compiler reads; PNG-compressed entries
are left out on purpose. Only the standard library is used.
"""
import struct
import sys
import zlib
from pathlib import Path

LADOS = (16, 24, 32, 48)


def leer_png_rgba(ruta):
    """Pixels of an 8-bit RGBA, non-interlaced PNG as rows of bytes (RGBA order)."""
    datos = Path(ruta).read_bytes()
    if datos[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{ruta}: not a PNG file")
    pos, idat, cabecera = 8, b"", None
    while pos < len(datos):
        largo, tipo = struct.unpack(">I4s", datos[pos:pos + 8])
        cuerpo = datos[pos + 8:pos + 8 + largo]
        if tipo == b"IHDR":
            cabecera = struct.unpack(">IIBBBBB", cuerpo)
        elif tipo == b"IDAT":
            idat += cuerpo
        elif tipo == b"IEND":
            break
        pos += 12 + largo
    if cabecera is None:
        raise ValueError(f"{ruta}: no IHDR chunk")
    ancho, alto, bits, color, _, _, entrelazado = cabecera
    if bits != 8 or color != 6 or entrelazado != 0:
        raise ValueError(f"{ruta}: must be 8-bit RGBA without interlacing")
    crudo = zlib.decompress(idat)
    paso = ancho * 4
    filas, anterior, i = [], bytearray(paso), 0
    for _ in range(alto):
        filtro, linea = crudo[i], bytearray(crudo[i + 1:i + 1 + paso])
        i += 1 + paso
        for x in range(paso):
            a = linea[x - 4] if x >= 4 else 0
            b = anterior[x]
            c = anterior[x - 4] if x >= 4 else 0
            if filtro == 1:
                linea[x] = (linea[x] + a) & 0xFF
            elif filtro == 2:
                linea[x] = (linea[x] + b) & 0xFF
            elif filtro == 3:
                linea[x] = (linea[x] + (a + b) // 2) & 0xFF
            elif filtro == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                linea[x] = (linea[x] + pred) & 0xFF
            elif filtro != 0:
                raise ValueError(f"{ruta}: unknown filter {filtro}")
        filas.append(bytes(linea))
        anterior = linea
    return ancho, alto, filas


def imagen_dib(ancho, alto, filas):
    """BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom-up, AND mask."""
    cabecera = struct.pack("<IiiHHIIiiII", 40, ancho, alto * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    color = bytearray()
    for fila in reversed(filas):
        for x in range(ancho):
            r, g, b, a = fila[4 * x:4 * x + 4]
            color += bytes((b, g, r, a))
    # The mask marks fully transparent pixels, for readers that ignore the alpha.
    paso_mascara = ((ancho + 31) // 32) * 4
    mascara = bytearray()
    for fila in reversed(filas):
        linea = bytearray(paso_mascara)
        for x in range(ancho):
            if fila[4 * x + 3] == 0:
                linea[x // 8] |= 0x80 >> (x % 8)
        mascara += linea
    return cabecera + bytes(color) + bytes(mascara)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    carpeta, salida = Path(sys.argv[1]), Path(sys.argv[2])
    imagenes = []
    for lado in LADOS:
        ancho, alto, filas = leer_png_rgba(carpeta / f"cambiolo-{lado}.png")
        if (ancho, alto) != (lado, lado):
            raise ValueError(f"cambiolo-{lado}.png is {ancho}x{alto}")
        imagenes.append((lado, imagen_dib(ancho, alto, filas)))
    ico = struct.pack("<HHH", 0, 1, len(imagenes))
    desplazamiento = 6 + 16 * len(imagenes)
    for lado, datos in imagenes:
        ico += struct.pack("<BBBBHHII", lado, lado, 0, 0, 1, 32, len(datos), desplazamiento)
        desplazamiento += len(datos)
    for _, datos in imagenes:
        ico += datos
    salida.write_bytes(ico)


if __name__ == "__main__":
    main()
