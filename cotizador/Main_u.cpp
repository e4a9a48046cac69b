#include "Main_u.h"
TMain::TMain(QWidget* parent) : QWidget(parent) {}
