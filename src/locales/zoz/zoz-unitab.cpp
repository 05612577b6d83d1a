// The table itself is generated into zoz-unitab-data.cpp by
// tools/gen_unitab.cpp; this unit pins down its layout.
#include "zoz-unitab.h"

#include <stddef.h>

static_assert(offsetof(UnitabEntry, ctype) == 0, "class byte first");
static_assert(offsetof(UnitabEntry, zero) == 1, "zero byte second");
static_assert(offsetof(UnitabEntry, upper) == 2, "upper form at 2");
static_assert(offsetof(UnitabEntry, lower) == 4, "lower form at 4");
static_assert(offsetof(UnitabEntry, sort) == 6, "sort value at 6");
static_assert(offsetof(UnitabEntry, ordinal) == 8, "ordinal at 8");
static_assert(sizeof(unitab) == 655360, "65536 entries of 10 bytes");
