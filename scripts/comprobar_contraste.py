#!/usr/bin/env python3
"""Checks that the colours the README gives waybar for the status classes (sube, baja,
viejo) read on a dark bar: a contrast ratio of at least 4.5:1, as WCAG 2 asks of text,
against the dark bars people run (waybar's own style, polybar's sample, a plain dark
grey). Run by CTest with the README's path; prints each colour's ratios and fails on any
below it, or on a class without a colour."""
import re
import sys

CLASES = ('sube', 'baja', 'viejo')
# waybar's own style sheet (rgba(43, 48, 59) under its module), polybar's sample
# configuration, and the dark grey of many others.
BARRAS_OSCURAS = {'waybar': '#2b303b', 'polybar': '#282a2e', 'gris': '#333333'}
MINIMO = 4.5


def luminancia(color):
    """Relative luminance of an sRGB colour "#rrggbb", as WCAG 2 defines it."""
    canales = [int(color[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    lineales = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in canales]
    return 0.2126 * lineales[0] + 0.7152 * lineales[1] + 0.0722 * lineales[2]


def contraste(a, b):
    claro, oscuro = sorted((luminancia(a), luminancia(b)), reverse=True)
    return (claro + 0.05) / (oscuro + 0.05)


def main(ruta):
    # WCAG's own end points, so that a wrong formula cannot pass every colour.
    assert round(contraste('#000000', '#ffffff'), 2) == 21.0
    assert round(contraste('#777777', '#ffffff'), 2) == 4.48
    texto = open(ruta, encoding='utf-8').read()
    colores = dict(re.findall(
        r'#custom-cambiolo\.(\w+)\s*\{\s*color:\s*(#[0-9a-fA-F]{6})\s*;\s*\}', texto))
    fallos = []
    for clase in CLASES:
        color = colores.get(clase)
        if not color:
            fallos.append(f'{clase}: no colour in {ruta}')
            continue
        for barra, fondo in BARRAS_OSCURAS.items():
            r = contraste(color.lower(), fondo)
            print(f'{clase} {color} on {barra} {fondo}: {r:.2f}:1')
            if r < MINIMO:
                fallos.append(f'{clase} {color} on {barra} {fondo}: {r:.2f}:1, below {MINIMO}:1')
    for f in fallos:
        print('FALLO: ' + f)
    return 1 if fallos else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
