// The finite-state engine as the platform lends it: compiled indexes
// (fsmindex) from the shared cache and pooled finite-state lexicons
// (fsm_lexicon). Their definitions are the kit's own; the engine's failures
// all derive from ostrale::failure, so a client catches them as that.
#ifndef OSTRALE_FSM_H
#define OSTRALE_FSM_H

#include "ostrale-types.h"

namespace ostrale {

class fsmindex;
class fsm_lexicon;

// Which start state of an index a lookup begins in.
typedef uint start_state_code;

}  // namespace ostrale

#endif
