// The toolkit's own texts in the program's windows are Spanish: the text fields'
// context menu, the file dialog the export opens and the buttons of a message box.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <memory>

#include "programa/qt/Programa.h"

namespace {

QStringList Textos(const QList<QAction*>& acciones) {
  QStringList r;
  for (QAction* a : acciones)
    if (!a->isSeparator()) r << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
  return r;
}

TEST(Traducciones, LosTextosDelToolkitEnCastellano) {
  std::unique_ptr<QTranslator> traductor(CargarTraducciones(*qApp));
  ASSERT_NE(traductor, nullptr) << "qtbase_es.qm not found (qt6-translations-l10n)";

  QLineEdit campo;
  std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
  const QStringList menuCampo = Textos(menu->actions());
  for (const char* ingles : {"Undo", "Cut", "Copy", "Paste", "Select All"})
    EXPECT_FALSE(menuCampo.contains(QString::fromLatin1(ingles)))
        << menuCampo.join(", ").toStdString();
  EXPECT_TRUE(menuCampo.contains(QStringLiteral("Deshacer"))) << menuCampo.join(", ").toStdString();
  EXPECT_TRUE(menuCampo.contains(QStringLiteral("Pegar"))) << menuCampo.join(", ").toStdString();

  QMessageBox caja(QMessageBox::Information, QStringLiteral("Acerca de"), QStringLiteral("x"),
                   QMessageBox::Ok);
  EXPECT_EQ(caja.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
            QStringLiteral("Aceptar"));

  // The toolkit's own dialog, as the export opens it where the desktop offers none.
  QFileDialog dialogo(nullptr, QStringLiteral("Exportar"));
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  auto* botones = dialogo.findChild<QDialogButtonBox*>();
  ASSERT_NE(botones, nullptr);
  QStringList textos;
  for (QAbstractButton* b : botones->buttons()) textos << b->text().remove(QLatin1Char('&'));
  EXPECT_TRUE(textos.contains(QStringLiteral("Guardar"))) << textos.join(", ").toStdString();
  EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(", ").toStdString();
  EXPECT_FALSE(textos.contains(QStringLiteral("Cancel"))) << textos.join(", ").toStdString();
}

}  // namespace
