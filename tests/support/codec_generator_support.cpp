#include "codec_generator_support.h"

#include <cstring>

#include "ostrale-failure.h"

namespace codec_test {

namespace {

// The settings the maker hands to the next generator's resources.
thread_local resource_settings* next_settings = nullptr;

ostrale::plain_text_resources* make_settable(
    const ostrale::resource_configuration_interface&,
    ostrale::platform_interface&)
{
    return new settable_resources(*next_settings);
}

std::u32string chars_of(const ostrale::text& t)
{
    std::u32string s;
    for (unsigned k = 0; k < t.length(); ++k)
        s.push_back(t[k].code());
    return s;
}

std::string bytes_of(const ostrale::text& t)
{
    std::string s;
    for (unsigned k = 0; k < t.length(); ++k)
        s.push_back(static_cast<char>(t[k].code()));
    return s;
}

}  // namespace

ostrale::memory_allocator_interface& bare_platform::get_memory_allocator() const
{
    return allocator;
}

unsigned settable_resources::maximum_segment_size() const
{
    return settings.maximum_segment_size;
}

unsigned settable_resources::paragraphs_in_segment() const
{
    return settings.paragraphs_in_segment;
}

// A small map: a few aliases, anything else unchanged; the empty name and
// unknown encodings refused as the kit's map refuses them.
const char* settable_resources::map_language(const char* name) const
{
    if (!*name)
        throw ostrale::language_not_supported("empty language", name);
    if (!std::strcmp(name, "en"))
        return "english";
    return name;
}

const char* settable_resources::map_encoding(const char* name) const
{
    static const char* const known[][2] = {
        {"utf-8", "utf_8"}, {"utf8", "utf_8"}, {"utf_8", "utf_8"},
        {"windows-1252", "cp_1252"}, {"cp_1252", "cp_1252"},
        {"utf_16", "utf_16"}, {"x-unknown", "no_such_codec"}};
    for (const auto& row : known)
        if (!std::strcmp(row[0], name))
            return row[1];
    throw ostrale::encoding_not_supported("unknown encoding", name);
}

void settable_resources::fetch_analysis_configuration(const char* language)
{
    settings.analysis_requests.push_back(language);
    fetched = true;
}

bool settable_resources::has_analysis_configuration() const
{
    return fetched && settings.analysis;
}

bool settable_resources::is_sentence_ending_punct(const ostrale::text& t) const
{
    return settings.sentence_ending_punct.count(chars_of(t)) != 0;
}

bool settable_resources::is_uncapitalized_title_word(
    const ostrale::text& t) const
{
    return settings.uncapitalized_title_words.count(chars_of(t)) != 0;
}

// A list marker's analysis is the embedded tag of a list item; every word
// also gets a plain analysis, which sorts after the tag's shorter text.
void settable_resources::list_item_lookup(
    ostrale::sequence<ostrale::text>::iterator where,
    ostrale::suballocator& arena, const ostrale::text& word)
{
    if (!settings.list_markers.count(chars_of(word)))
        return;
    static const ostrale::character tag[] = {
        ostrale::character(ostrale::character::tag_open), 'L', 'I',
        ostrale::character(ostrale::character::tag_close)};
    ostrale::character* copy = static_cast<ostrale::character*>(
        arena.allocate(sizeof tag));
    std::memcpy(copy, tag, sizeof tag);
    where.insert_before(ostrale::text(copy, 4));
    where.insert_before(ostrale::text(copy, 4));
}

generator_fixture::generator_fixture(resource_settings s, bool skip_analysis)
    : settings(std::move(s)), configuration("std")
{
    next_settings = &settings;
    generator.reset(new ostrale::plain_text_generator_implementation(
        configuration, platform, stream, skip_analysis, &make_settable));
}

void generator_fixture::start(const std::string& bytes, const char* language,
                              const char* encoding)
{
    document = bytes;
    stream.s_data = reinterpret_cast<const unsigned char*>(document.data());
    stream.s_size = static_cast<unsigned>(document.size());
    stream.s_position = 0;
    generator->reset();
    generator->set_language(language);
    generator->set_encoding(encoding);
}

segment_record generator_fixture::next_segment()
{
    std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                    void (*)(ostrale::fillable_segment_with_offset_interface*)>
        segment(ostrale::make_segment(platform), &ostrale::delete_segment);
    generator->generate_segment(*segment);
    segment_record r;
    auto unit = segment->first_text_unit();
    for (auto m = segment->first_markup(); m != segment->end_markup();
         ++m, ++unit) {
        paragraph p;
        p.name = bytes_of(m->type_name());
        p.chars = chars_of(unit->get_text());
        p.start = unit->start();
        p.end = unit->end();
        r.paragraphs.push_back(p);
    }
    r.start_offset = segment->get_start_unicode_offset();
    const ostrale::resizable_array<unsigned>& offsets =
        segment->get_offset_list();
    r.byte_offsets.assign(offsets.begin(), offsets.end());
    r.encoding = segment->get_character_encoding();
    r.format = segment->get_document_format();
    auto setting = segment->first_language_setting();
    if (setting != segment->end_language_setting()) {
        r.language = setting->language();
        r.language_start = setting->start();
        r.language_end = setting->end();
    }
    return r;
}

std::vector<segment_record> generator_fixture::run()
{
    std::vector<segment_record> segments;
    while (generator->more())
        segments.push_back(next_segment());
    return segments;
}

std::string utf8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace codec_test
