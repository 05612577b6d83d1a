// Word segmentation.
#include "wordseg.h"

#include "fsmlexicon.h"

namespace ostrale {

fsm_lexicon_resource::fsm_lexicon_resource(platform_implementation& platform, const resource_spec_interface* spec,
                                           const char* language, const char* encoding)
    : s_platform(platform), s_spec(spec), s_language(language), s_encoding(encoding), s_lexicon(nullptr) {
    s_lexicon = &s_platform.get_fsm_lexicon(*s_spec, s_language.ptr(), s_encoding.ptr());
}

fsm_lexicon_resource::~fsm_lexicon_resource() {
    try {
        s_platform.release_fsm_lexicon(*s_lexicon, *s_spec, s_language.ptr(), s_encoding.ptr());
    } catch (...) {
        // Only a pool that lost track of its own loan refuses it; a
        // destructor has no one to tell.
    }
}

}  // namespace ostrale
