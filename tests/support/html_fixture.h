// Runs the markup generator over small documents for the tests, the fuzz
// targets and the benchmark.
#ifndef OSTRALE_TEST_HTML_FIXTURE_H
#define OSTRALE_TEST_HTML_FIXTURE_H

#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "html-generator.h"
#include "html_segment_dump.h"

namespace ostrale_test {

// Markup lists of a configuration, given by name, for generators that run
// without a configuration file; names have at most eight ASCII characters.
class html_test_rules : public ostrale::html_markup_rules {
public:
    bool is_embedded(const ostrale::text& name) const override { return has(name, embedded_bit); }
    bool is_empty(const ostrale::text& name) const override { return has(name, empty_bit); }
    bool is_multimedia(const ostrale::text& name) const override { return has(name, multimedia_bit); }
    bool is_removed(const ostrale::text& name) const override { return has(name, removed_bit); }
    bool is_region_removed(const ostrale::text& name) const override { return has(name, region_bit); }
    ostrale::uint segment_priority(const ostrale::text& name) const override;
    bool ends_optionally(const ostrale::text& start_name, const ostrale::text& open_name) const override;
    bool ends_any(const ostrale::text& start_name) const override { return has(start_name, ends_bit); }

    std::set<std::string> embedded, empty, multimedia, removed, region_removed;
    std::vector<std::pair<std::string, ostrale::uint>> segment;
    std::vector<std::pair<std::string, std::string>> optional_end;  // start tag -> element it ends

    // A small HTML vocabulary: void elements, inline elements, p/li ending
    // each other, script as literal content, div and p as segment markup.
    static html_test_rules html();

private:
    enum { embedded_bit = 1, empty_bit = 2, multimedia_bit = 4, removed_bit = 8, region_bit = 16, ends_bit = 32 };
    struct entry {
        unsigned flags = 0;
        ostrale::uint priority = 0;
    };
    // The lists folded into one table, built on first use.
    const entry* find(const ostrale::text& name) const;
    bool has(const ostrale::text& name, unsigned bit) const {
        const entry* e = find(name);
        return e && (e->flags & bit);
    }
    // Names of up to eight ASCII characters packed into one number.
    static bool pack(const ostrale::text& name, unsigned long long& key);
    static unsigned long long pack(const std::string& name);
    mutable std::unordered_map<unsigned long long, entry> m_table;
    mutable std::vector<std::pair<unsigned long long, unsigned long long>> m_ends;
    mutable bool m_built = false;
};

// Shared platform pieces (built once per process).
ostrale::platform_interface& html_test_platform();
const ostrale::language_encoding_map& html_test_language_map();

// What one generator run produced: every segment's dumps, or the failure.
struct html_result {
    std::vector<std::string> units, markups, languages;
    std::vector<std::vector<ostrale::uint>> offsets;
    std::vector<ostrale::uint> starts;
    std::string encoding;  // of the last segment filled
    std::string format;
    bool failed = false;
    int error_number = 0;
    std::string error;     // what() of the failure
    ostrale::uint error_position = 0;
    std::size_t segments() const { return units.size(); }
};

struct html_run_options {
    bool strict = true;
    const char* file_name = nullptr;
    const char* language = "english";
    bool default_language = false;  // set_default_language instead of set_language
    const char* encoding = nullptr;          // set_encoding
    const char* default_encoding = nullptr;  // set_default_encoding
    const ostrale::html_markup_rules* rules = nullptr;
    ostrale::uint maximum_segment_size = 131072;
    ostrale::uint maximum_markup_depth = 200;
    ostrale::uint segment_boundary_threshold = 1024;
    ostrale::uint buffer_size = 4096;
    bool favor_cp1252 = true;
    std::size_t segment_limit = 100000;  // stop after this many segments
    bool detect_only = false;            // build the generator and report its encoding
};

// The kit's encodings whose decoders this build has.
const std::vector<const char*>& html_decodable_encodings();

// Checks that the run gave one segment with these units and markups.
void expect_one_segment(const html_result& r, const std::string& units, const std::string& markups,
                        const std::string& document);

// Options of a generator without strict mode, reading the given encoding.
html_run_options tolerant_options(const ostrale::html_markup_rules* rules = nullptr, const char* encoding = "utf_8");

// Builds a generator over the bytes, sets language and encoding, and fills
// segments while more() says so; kit failures are caught into the result.
html_result run_html(const std::string& bytes, const html_run_options& options = html_run_options());

}  // namespace ostrale_test

#endif
