// The sound's own thread, shared by the players of every system. Opening a sound file
// may wait without end (a named pipe at its name waits for a writer, a hung network
// share for its server), and the thread that asks for a sound (the window's) must
// never wait for it. Internal to the platform layer.
#pragma once

#include <chrono>
#include <string>

namespace plataforma {

// Hands `ruta` to the sound's thread, which calls `tocar` with it, and returns at once.
// A sound asked for while another is still being started replaces the one waiting, as
// a new change cuts off the last. The thread is made at the first sound and never ended:
// one that waits on a hung file cannot be joined, so the process's end takes it as it is.
void TocarEnHiloPropio(std::u16string ruta, void (*tocar)(const std::u16string& ruta));

// For tests: waits until the thread has taken every sound asked for and is done
// starting it; false when `plazo` passed first.
bool EsperarSonidosTomados(std::chrono::milliseconds plazo);

}  // namespace plataforma
