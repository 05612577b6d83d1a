// The kit's public interface: every area's header, in dependency order.
// A new public header joins the list in its place.
#ifndef OSTRALE_PLATFORM_H
#define OSTRALE_PLATFORM_H

#include "ostrale-failure.h"
#include "ostrale-list.h"
#include "ostrale-hash.h"
#include "ostrale-trie.h"
#include "ostrale-segment.h"
#include "ostrale-character-utils.h"
#include "ostrale-lock.h"
#include "ostrale-resource-spec.h"
#include "ostrale-byte-stream.h"
#include "ostrale-file-access.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-platform-interface.h"
#include "ostrale-language-encoding.h"
#include "ostrale-analysis-config.h"
#include "ostrale-html-config.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-langid-config.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-fsm.h"
#include "ostrale-stemmer.h"
#include "ostrale-facades.h"
#include "ostrale-converter.h"
#include "ostrale-generator.h"
#include "ostrale-html-generator.h"
#include "ostrale-analysis.h"
#include "ostrale-tokenization.h"

#endif
