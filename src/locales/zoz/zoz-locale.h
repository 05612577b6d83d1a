// Driver entry: the attribute table, driver and locale set-up and tear-down.
#ifndef ZOZ_LOCALE_H
#define ZOZ_LOCALE_H

#include "pel-records.h"
#include "zoz-state.h"

// Driver kind text, then (name, value) pairs, then a zero word.
extern PelAttrWord UTF8_LocAttributes[];

// The driver's name as the table hands it out.
#define ZOZ_DRIVER_NAME "Ostrale_Locale_Zoz"

// Bytes of the option text that are searched for options.
#define ZOZ_OPTION_TEXT_MAX 1023

short UTF8_DrvNew(void** driverContext, short, const char**,
                  const char** pairs);
short UTF8_DrvFree(void* driverContext);
// 0, -22 (memory) or -199 (a kit failure); *context gets the state as soon
// as it exists, also when the opening fails later.
short UTF8_LocaleInit(_Locale* locale, void** context);

// Runs, when set, right after a locale's kit objects are built, inside the
// same failure boundary; tests set it to make the kit fail while opening.
extern void (*UTF8_OpenKitHook)(void);
short UTF8_LocaleDestroy(_Locale* locale, void* context);

// The state of the open locale the engine's record stands for, or null.
_LocaleDriverState* UTF8_StateOfLocale(const _Locale* locale);

#endif
