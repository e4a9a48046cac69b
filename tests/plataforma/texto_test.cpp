#include <gtest/gtest.h>
#include "texto.h"
TEST(Texto, Utf8IdaYVuelta) { EXPECT_EQ(plataforma::DesdeUtf8(plataforma::Utf8(u"dólar €")), u"dólar €"); }
