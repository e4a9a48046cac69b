#!/usr/bin/env python3
"""leer_acceso.py <file.lnk>: prints as JSON what a Windows shortcut starts, read from the
shell link format itself ([MS-SHLLINK]): the target (the link information's local path),
the working folder, the arguments, the icon and its index, and the ExtraData blocks'
signatures. Fails on a file that is not a shell link."""
import json
import struct
import sys

# LinkFlags
CON_LISTA_ID, CON_INFO, CON_NOMBRE, CON_RUTA_RELATIVA = 0x1, 0x2, 0x4, 0x8
CON_CARPETA, CON_ARGUMENTOS, CON_ICONO, UNICODE = 0x10, 0x20, 0x40, 0x80
CLSID_SHELL_LINK = bytes.fromhex('0114020000000000c000000000000046')


def Cadena(datos, inicio, ancha):
    """A NUL-ended string at `inicio`, ANSI (code page 1252 here) or UTF-16."""
    if ancha:
        fin = inicio
        while datos[fin:fin + 2] != b'\0\0':
            fin += 2
        return datos[inicio:fin].decode('utf-16-le')
    return datos[inicio:datos.index(b'\0', inicio)].decode('cp1252')


def Leer(datos):
    tamano, clsid, banderas = struct.unpack_from('<I16sI', datos, 0)
    if tamano != 0x4C or clsid != CLSID_SHELL_LINK:
        raise ValueError('not a shell link')
    indice_icono, = struct.unpack_from('<i', datos, 0x38)
    p = 0x4C
    if banderas & CON_LISTA_ID:
        p += 2 + struct.unpack_from('<H', datos, p)[0]
    r = {'indice_icono': indice_icono}
    if banderas & CON_INFO:
        largo, cabecera, marcas, _, local = struct.unpack_from('<IIIII', datos, p)
        if marcas & 1:  # VolumeIDAndLocalBasePath
            if cabecera >= 0x24:
                local_w, = struct.unpack_from('<I', datos, p + 0x1C)
                r['destino'] = Cadena(datos, p + local_w, True)
            else:
                r['destino'] = Cadena(datos, p + local, False)
        p += largo
    ancha = bool(banderas & UNICODE)
    for bandera, clave in ((CON_NOMBRE, 'descripcion'), (CON_RUTA_RELATIVA, 'ruta_relativa'),
                           (CON_CARPETA, 'carpeta'), (CON_ARGUMENTOS, 'argumentos'),
                           (CON_ICONO, 'icono')):
        if banderas & bandera:
            n, = struct.unpack_from('<H', datos, p)
            p += 2
            bytes_ = n * (2 if ancha else 1)
            # Wine counts the string's ending NUL, which the format leaves out.
            r[clave] = datos[p:p + bytes_].decode('utf-16-le' if ancha else 'cp1252').rstrip('\0')
            p += bytes_
    bloques = []
    while p + 4 <= len(datos):
        largo, = struct.unpack_from('<I', datos, p)
        if largo < 8:
            break
        bloques.append('%08X' % struct.unpack_from('<I', datos, p + 4)[0])
        p += largo
    r['bloques'] = bloques
    return r


if __name__ == '__main__':
    with open(sys.argv[1], 'rb') as f:
        print(json.dumps(Leer(f.read()), ensure_ascii=False))
