// What assistive technologies (a screen reader over AT-SPI) get of the windows beyond
// the toolkit's own: the journal box's text, line by line, and labels that show a value
// named by what the value is ("Compra: $1020" rather than a bare "$1020").
#pragma once

#include <QComboBox>
#include <QString>

class QLabel;

// Installs the program's accessibility factory; once is enough, more calls do nothing.
void InstalarAccesibilidad();

// The label shows a value: it is read as "<nombre>: <its text>", or "<nombre>" alone
// while it is empty, always the text on show, and its text is readable as such.
void NombrarValor(QLabel* etiqueta, const QString& nombre);

// A drop-down list read by its accessible name (its label's words), its value apart. On
// Linux the toolkit names a list by the value it shows and leaves the label to a
// relation that not every reader follows: "5 minutos" alone says not what it sets.
class TListaNombrada : public QComboBox {
  Q_OBJECT
 public:
  explicit TListaNombrada(QWidget* parent = nullptr);
};
