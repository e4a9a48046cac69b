#!/usr/bin/env python3
"""A local HTTPS quote page for trying Cambiolo without the real site.

Serves, on 127.0.0.1 only, a page with the buying and selling markers whose prices
take a small random step every few minutes (or every few requests, for the
benchmarks). With --precios it serves the prices a file holds instead, read at every request.
Stops by itself after --duracion seconds or when its parent process (the
demo or benchmark script) goes away.
"""
import argparse
import http.server
import os
import random
import ssl
import threading
import time

PAGINA = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Cotizaci\u00f3n de prueba</title></head>
<body>
<h1>D\u00f3lar (servidor de demostraci\u00f3n)</h1>
{relleno}<div class="compra"><div class="label">Compra</div><div class="val">${compra}</div></div>
<div class="venta"><div class="label">Venta</div><div class="val">${venta}</div></div>
<p>Actualizado: {hora}</p>
</body></html>
"""


# A site under maintenance: a page, but not the prices.
SIN_PRECIOS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>En mantenimiento</title></head>
<body><p>Volvemos enseguida.</p></body></html>
"""


class Precios:
    def __init__(self, cada, cada_peticiones):
        self.compra, self.venta = 1010, 1060
        self.cada = cada
        self.cada_peticiones = cada_peticiones
        self.peticiones = 0
        self.ultimo = time.monotonic()
        self.lock = threading.Lock()

    def actuales(self):
        with self.lock:
            self.peticiones += 1
            por_peticiones = self.cada_peticiones > 0 and self.peticiones % self.cada_peticiones == 0
            if por_peticiones or time.monotonic() - self.ultimo >= self.cada:
                self.ultimo = time.monotonic()
                paso = random.choice([-10, -5, 5, 10])
                self.compra += paso
                self.venta += paso + random.choice([0, 0, 5])
            return self.compra, self.venta


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--puerto", type=int, required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--clave", required=True)
    ap.add_argument("--cada", type=float, default=120.0, help="seconds between price moves")
    ap.add_argument("--cada-peticiones", type=int, default=0,
                    help="requests between price moves (0: only by time)")
    ap.add_argument("--tamano", type=int, default=0,
                    help="pad the page before the prices to about this many bytes")
    ap.add_argument("--solo-tls12", action="store_true", help="refuse every version but TLS 1.2")
    ap.add_argument("--duracion", type=float, default=4 * 3600.0)
    ap.add_argument("--precios",
                    help="a file holding 'COMPRA VENTA', read at every request instead of moving"
                    " the prices (for the tests, which change them by rewriting it); holding"
                    " 'mantenimiento', a page without them")
    a = ap.parse_args()
    precios = Precios(a.cada, a.cada_peticiones)
    if a.precios:
        def de_archivo():
            with open(a.precios, encoding="ascii") as f:
                texto = f.read().split()
            if texto == ["mantenimiento"]:
                return None
            compra, venta = texto
            return int(compra), int(venta)
        precios.actuales = de_archivo
    # Plain rows ahead of the prices, as a real page has, so that a reader scans them.
    fila = '<div class="fila"><span>dato</span></div>\n'
    relleno = fila * max(0, (a.tamano - len(PAGINA.encode("utf-8"))) // len(fila))

    class Manejador(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            actuales = precios.actuales()
            if actuales is None:
                cuerpo = SIN_PRECIOS
            else:
                cuerpo = PAGINA.format(compra=actuales[0], venta=actuales[1],
                                       hora=time.strftime("%H:%M:%S"), relleno=relleno)
            datos = cuerpo.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(datos)))
            self.end_headers()
            self.wfile.write(datos)

        def log_message(self, *args):
            pass

    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", a.puerto), Manejador)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.clave)
    if a.solo_tls12:
        ctx.minimum_version = ctx.maximum_version = ssl.TLSVersion.TLSv1_2
    servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
    padre = os.getppid()

    def vigilar():
        fin = time.monotonic() + a.duracion
        while time.monotonic() < fin and os.getppid() == padre:
            time.sleep(1)
        servidor.shutdown()

    threading.Thread(target=vigilar, daemon=True).start()
    servidor.serve_forever()


if __name__ == "__main__":
    main()
