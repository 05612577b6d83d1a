/*
 * Holds the shared life counters and the constructors that do real work. The index and the network
 * read their whole stream and refuse marked contents, while the lexicon borrows finite-state
 * lexicons from the platform and gives them back. Each constructor counts itself as built only as
 * its last step, so an object whose constructor threw, and whose destructor therefore never runs,
 * leaves the counts balanced.
 */
#include "platform_test_resources.h"

namespace ostrale_test {

life_count test_index::lives;
life_count test_fsm_lexicon::lives;
life_count test_network::lives;
life_count test_activation::lives;
life_count test_lexicon::lives;
life_count test_cha_lexicon::lives;
life_count test_table::lives;

void reset_lives() {
    test_index::lives.reset();
    test_fsm_lexicon::lives.reset();
    test_network::lives.reset();
    test_activation::lives.reset();
    test_lexicon::lives.reset();
    test_cha_lexicon::lives.reset();
    test_table::lives.reset();
}

std::string read_all(ostrale::byte_stream_interface& stream) {
    std::string out;
    char buffer[256];
    // A read of 0 bytes ends the loop; shorter reads are appended as they come, by count, so zero
    // bytes in the data are kept.
    for (ostrale::uint n; (n = stream.read(buffer, sizeof buffer)) != 0;) out.append(buffer, n);
    return out;
}

test_index::test_index(ostrale::memory_allocator_interface&, ostrale::byte_stream_interface& stream,
                       const char* identification, ostrale::character open, ostrale::character close)
    : contents(read_all(stream)), identification(identification), open(open.code()), close(close.code()) {
    // Here contents is the member just filled, while identification is the constructor's
    // parameter, which hides the member of the same name.
    if (contents == "bad") throw ostrale::resource_mangled("mangled index", identification);
    ++lives.built;
}

test_network::test_network(ostrale::memory_allocator_interface&, ostrale::byte_stream_interface& stream,
                           const char* identification)
    : contents(read_all(stream)) {
    if (contents == "bad") throw ostrale::resource_mangled("mangled model", identification);
    ++lives.built;
}

test_lexicon::test_lexicon(ostrale::platform_interface& p, const ostrale::lexicon_spec& s, const char* l,
                           const char* i, const ostrale::resource_configuration_interface* c, bool f, bool g)
    : platform(dynamic_cast<ostrale::platform_implementation&>(p.get_implementation())),
      spec(s),
      language(l ? l : ""),
      identifier(i ? i : ""),
      configuration(c),
      first(f),
      second(g) {
    // The leaves are taken from the member spec, not from the argument s, because borrowed keeps
    // their addresses for the release in the destructor.
    std::vector<const ostrale::resource_spec_interface*> leaves;
    if (spec.s_type == ostrale::lexicon_spec::simple)
        leaves.push_back(&spec.get_simple_spec());
    else
        for (auto child = spec.first_child(); child != spec.end_child(); ++child) leaves.push_back(&child->get_simple_spec());
    try {
        for (const ostrale::resource_spec_interface* leaf : leaves)
            borrowed.emplace_back(leaf, &platform.get_fsm_lexicon<test_fsm_lexicon, test_index>(*leaf, l, i));
    } catch (...) {
        // The destructor does not run when a constructor throws, so what was borrowed so far is
        // released here. If the third of three leaves fails, the first two go back and the
        // exception travels on.
        for (auto& b : borrowed) platform.release_fsm_lexicon(*b.second, *b.first, l, i);
        throw;
    }
    ++lives.built;
}

test_lexicon::~test_lexicon() {
    for (auto& b : borrowed) platform.release_fsm_lexicon(*b.second, *b.first, language.c_str(), identifier.c_str());
    ++lives.destroyed;
}

}  // namespace ostrale_test
