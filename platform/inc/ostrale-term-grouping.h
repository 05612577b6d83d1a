// Term grouping: the noun phrases (and the other patterns of a grouper
// grammar) of every tagged sentence of an analysis, as a forest of groups
// per sentence; its factories and the owning wrapper the host holds it by.
#ifndef OSTRALE_TERM_GROUPING_H
#define OSTRALE_TERM_GROUPING_H

#include "ostrale-analysis.h"
#include "ostrale-resource-configuration.h"

namespace ostrale {

// Groups every sentence of the analysis by the tags of the tagging, with the
// configuration's grouper grammar. The top-level groups of a sentence are
// its maximal groups, each with the groups it contains nested below it;
// with linear set they come as one flat chain instead. The analysis and the
// tagging must outlive the result.
term_grouping_interface* make_term_grouping(const resource_configuration_interface& config,
                                            const document_analysis_interface& analysis,
                                            const tagging_interface& tagging, const char* encoding, bool linear);
// Groups again inside the top-level groups of an existing grouping (only
// when within_groups is set; otherwise no sentence gets groups).
term_grouping_interface* make_term_grouping(const resource_configuration_interface& config,
                                            const document_analysis_interface& analysis,
                                            const term_grouping_interface& groups, bool within_groups,
                                            const char* encoding, bool linear);
void delete_term_grouping(term_grouping_interface* grouping);

class term_grouping : public term_grouping_interface {
public:
    term_grouping(const resource_configuration_interface& config, const document_analysis_interface& analysis,
                  const tagging_interface& tagging, const char* encoding, bool linear)
        : s_grouping(make_term_grouping(config, analysis, tagging, encoding, linear)) {}
    term_grouping(const term_grouping&) = delete;
    term_grouping& operator=(const term_grouping&) = delete;
    ~term_grouping() override { delete_term_grouping(s_grouping); }

    const group* first_group(const sentence* s) const override { return s_grouping->first_group(s); }
    const group* end_group(const sentence* s) const override { return s_grouping->end_group(s); }
    uint group_number_limit() const override { return s_grouping->group_number_limit(); }
    platform_interface& get_platform() const override { return s_grouping->get_platform(); }

private:
    term_grouping_interface* s_grouping;
};

}  // namespace ostrale

#endif
