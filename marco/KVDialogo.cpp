#include "KVDialogo.h"

TKVDialogo::TKVDialogo(EstiloDialogo, QObject* owner) : QObject(owner) {}
