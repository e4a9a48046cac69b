// The status bar's progress pane: a bar filled to PartsComplete out of TotalParts,
// with no text. Setting TotalParts starts the count again from 0.
#pragma once

#include <QProgressBar>

class TPanelProgreso : public QProgressBar {
  Q_OBJECT
  Q_PROPERTY(int PartsComplete READ PartsComplete WRITE setPartsComplete)
  Q_PROPERTY(int TotalParts READ TotalParts WRITE setTotalParts)
 public:
  explicit TPanelProgreso(QWidget* parent = nullptr);

  int PartsComplete() const { return partes_; }
  void setPartsComplete(int partes);
  int TotalParts() const { return total_; }
  void setTotalParts(int total);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Pintar();
  int Borde(int valor) const;        // where the chunk ends at `valor`
  QRect Franja(int a, int b) const;  // what changes between the chunk at `a` and at `b`
  int partes_ = 0;
  int total_ = 1;
  int pintado_ = 0;  // the value last drawn
};
