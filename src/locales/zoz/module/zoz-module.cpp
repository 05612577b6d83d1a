// The module's single export: the engine asks it for the attribute table and
// reaches every driver function through that table.
#include "pel-records.h"
#include "zoz-locale.h"

extern "C" __attribute__((visibility("default"))) int morvel(void** table) {
  if (table) *table = UTF8_LocAttributes;
  return 0;
}
