// The platform's getters of the part-of-speech model and its pooled
// workspaces, over the tagger's own classes.
#include "hmm.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

// The explicit template argument in the body restricts the call to the member template of the same
// name. Without it, the call would pick this non-template function and recurse without end.
const hmm_network& platform_implementation::get_hmm_network(const resource_spec_interface& spec, const char* language,
                                                            const char* identifier) {
    return get_hmm_network<hmm_network>(spec, language, identifier);
}

hmm_activation& platform_implementation::get_hmm_activation(const resource_spec_interface& spec, const char* language,
                                                            const char* identifier) {
    // Two types are named here, the workspace and then the model it belongs to; release names the
    // workspace type alone.
    return get_hmm_activation<hmm_activation, hmm_network>(spec, language, identifier);
}

void platform_implementation::release_hmm_activation(const hmm_activation& instance, const resource_spec_interface& spec,
                                                     const char* language, const char* identifier) {
    release_hmm_activation<hmm_activation>(instance, spec, language, identifier);
}

}  // namespace ostrale
