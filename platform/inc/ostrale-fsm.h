// The finite-state engine: compiled indexes (fsmindex), start-state codes,
// the engine's failures, and the pooled finite-state lexicon with its
// lookups (fsm_lexicon).
#ifndef OSTRALE_FSM_H
#define OSTRALE_FSM_H

#include "fsmlexicon.h"

#endif
