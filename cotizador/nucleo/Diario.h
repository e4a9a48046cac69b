// The journal's text: how memo.txt's bytes become the journal box's text and how a
// new line is added to it.
#pragma once

#include <string>
#include <string_view>

// Every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string NormalizarSaltos(std::u16string_view texto);

// The journal text from memo.txt's bytes: decoded from the system's code page, every
// line break made CR LF, as the journal box holds it.
std::u16string TextoDiarioDesdeBytes(std::string_view bytes);

// What a new journal line adds at the end of the journal text: after a text that is
// empty or ends with a break, the line and CR LF; otherwise CR LF and the line.
std::u16string AgregadoAlDiario(std::u16string_view texto, std::u16string_view linea);
