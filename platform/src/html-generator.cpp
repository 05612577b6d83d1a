// The markup generator as a whole: construction in its three forms, the
// setters, reset, and the encoding found from the first bytes of a document.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "html-generator.h"

namespace ostrale {

namespace {

// Bounds three things at once: the bytes read by detect_and_open, the bytes
// read_xml_encoding_declaration accepts, and its local character array. Change it only with all
// three in mind.
const uint preview_size = 256;
const uint minimum_buffer_size = 16;
const char* const strict_prefix = "Processing in strict mode -- ";

// Nesting bound of a generator without configuration: the configuration's
// own default. Every open element takes part in each text unit, so an
// unbounded stack would make deep documents quadratic.
const uint unconfigured_markup_depth = 200;

// The four characters XML counts as white space; isspace would accept more and depend on the
// locale.
inline bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Builds the text put in front of the encoding messages. A name "a.xml" gives "Processing file,
// a.xml, in strict mode -- "; a null or empty name gives the general prefix.
void set_prefix(resizable_string<char>& prefix, const char* file_name) {
    // Emptied first because reset calls this again on the same string; otherwise the new text
    // would follow the old terminator.
    prefix.resize(0, 0);
    if (file_name && *file_name) {
        prefix += "Processing file, ";
        prefix += file_name;
        prefix += ", in strict mode -- ";
    } else {
        prefix += strict_prefix;
    }
    // The terminator is added by hand, last, since the message code streams ptr() as a C string.
    prefix.push_back(0);
}

}  // namespace

// Defaults of the configuration-free form. A null language_map makes construct_common ask the
// platform for its map, and null rules make it use its own depth bound in place of the 0 given
// here.
html_generator_settings::html_generator_settings()
    : strict(true),
      fixed_language(true),
      ignore_encoding_settings(true),
      language_map(nullptr),
      rules(nullptr),
      favor_cp1252_numeric_references(true),
      maximum_segment_size(0),
      maximum_markup_depth(0),
      segment_boundary_threshold(0),
      file_name(nullptr),
      undeclared_encoding("cp_1252") {}

meta_data_type::meta_data_type(suballocator& arena)
    : kind(meta_text), buffer(arena, 16), offset(0), line(0) {}

// Appends the characters from "from" up to but not including "to", after whatever the buffer
// already holds; from >= to adds nothing.
void meta_data_type::copy_buffer(const extensible_array<character>& source, uint from, uint to) {
    // The cast only gives access to the indexing operator; nothing is written through it.
    extensible_array<character>& s = const_cast<extensible_array<character>&>(source);
    for (uint i = from; i < to; ++i) buffer.append(s[i]);
}

resource_spec_interface::resource_type html_generator_implementation::empty_spec::get_type() const {
    return configuration_resource;
}

resource_spec_interface* html_generator_implementation::empty_spec::make_copy(
    memory_allocator_interface&) const {
    // The spec has no state, so a fresh object serves as the copy and the allocator is left
    // unused.
    return new empty_spec;
}

bool html_generator_implementation::empty_spec::operator==(const resource_spec_interface& other) const {
    // With no state to compare, equality is a matter of type alone. The pointer form of the cast
    // yields null for another type instead of throwing.
    return dynamic_cast<const empty_spec*>(&other) != nullptr;
}

// Construction ----------------------------------------------------------------

html_generator_implementation::html_generator_implementation(platform_interface& platform,
                                                             byte_stream_interface& stream,
                                                             uint buffer_size, const char* file_name)
    : m_suballocator(1024, 2.0f),
      m_reference_map(m_suballocator),
      m_meta_data(m_suballocator) {
    // This local dies with the constructor, so construct_common must not keep its address; the one
    // pointer it retains from here, undeclared_encoding, is a string literal.
    html_generator_settings settings;
    settings.file_name = file_name;
    construct_common(platform, &stream, buffer_size, settings);
}

html_generator_implementation::html_generator_implementation(platform_interface& platform,
                                                             byte_stream_interface& stream,
                                                             uint buffer_size,
                                                             const html_generator_settings& settings)
    : m_suballocator(1024, 2.0f),
      m_reference_map(m_suballocator),
      m_meta_data(m_suballocator) {
    construct_common(platform, &stream, buffer_size, settings);
}

// Shared end of construction. Copies the settings into members, puts the document state at its
// start, then opens the decoder, in strict mode only after examining the first bytes.
void html_generator_implementation::construct_common(platform_interface& platform,
                                                     byte_stream_interface* stream, uint buffer_size,
                                                     const html_generator_settings& settings) {
    m_platform = &platform;
    // Null when the platform's implementation is of another type. That is tolerated as long as the
    // settings bring their own language map.
    m_platform_implementation = dynamic_cast<platform_implementation*>(&platform.get_implementation());
    m_byte_stream = stream;
    // A chunk that decodes to no character ends the input, so a chunk must
    // hold at least one character of every encoding.
    m_buffer_size = std::max(buffer_size, minimum_buffer_size);
    m_unicode_buffer = nullptr;
    // A spec that is already set is kept; otherwise the member spec stands in, so reset can
    // dereference the pointer.
    if (!m_html_config_spec) m_html_config_spec = &m_empty_spec;
    m_strict = settings.strict;
    m_fixed_language = settings.fixed_language;
    m_ignore_encoding_settings = settings.ignore_encoding_settings;
    // A null here keeps the member's initial "cp_1252". The pointer itself is stored, so the
    // caller's string must outlive the generator.
    if (settings.undeclared_encoding) m_undeclared_encoding = settings.undeclared_encoding;
    m_language_encoding_map = settings.language_map;
    if (!m_language_encoding_map) {
        if (!m_platform_implementation) throw std::bad_cast();
        m_language_encoding_map = m_platform_implementation->get_language_encoding_map();
    }
    m_rules = settings.rules;
    m_favor_cp1252_numeric_references = settings.favor_cp1252_numeric_references;
    m_maximum_segment_size = settings.maximum_segment_size;
    // With rules the given depth is taken as it is, even 0; the constant applies only without
    // rules.
    m_maximum_markup_depth = m_rules ? settings.maximum_markup_depth : unconfigured_markup_depth;
    m_segment_boundary_threshold = settings.segment_boundary_threshold;
    // Keeps threshold <= maximum: a threshold of 500 with a maximum of 300 becomes 300, and with a
    // maximum of 0 it becomes 0.
    if (m_segment_boundary_threshold > m_maximum_segment_size)
        m_segment_boundary_threshold = m_maximum_segment_size;
    m_segment_boundary_offset = m_segment_limit_offset = 0;
    // Must come before detect_and_open, because it clears the encoding members that detection
    // fills.
    start_document();
    m_file_name = char_ptr(settings.file_name ? settings.file_name : "");
    set_prefix(m_message_prefix, settings.file_name);
    // Without a byte stream no decoder is made here, and more() answers false while
    // m_unicode_buffer is null.
    if (!stream) return;
    try {
        // Outside strict mode no bytes are examined: the decoder starts in cp_1252 and
        // s_final_encoding stays null, which leaves set_encoding or set_default_encoding free to
        // choose.
        if (m_strict)
            detect_and_open(*stream);
        else
            m_unicode_buffer = new bstream_unicode_buffer(*stream, m_buffer_size, nullptr, 0, "cp_1252");
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the raw pointers filled so
        // far must be freed here.
        release_all();
        throw;
    }
}

// Each pointer is nulled after its delete, so a second call does nothing. The own rules are left
// out, as they serve the generator for its whole life.
void html_generator_implementation::release_all() {
    delete m_unicode_buffer;
    m_unicode_buffer = nullptr;
    delete[] m_declared_encoding;
    m_declared_encoding = nullptr;
    delete[] previewed_buffer;
    previewed_buffer = nullptr;
    delete m_cross_segment_info;
    m_cross_segment_info = nullptr;
}

html_generator_implementation::~html_generator_implementation() {
    release_all();
    delete m_own_rules;
}

// The preview: up to 256 bytes read once, examined, then handed to the
// buffered decoder so that no byte is read twice.
void html_generator_implementation::detect_and_open(byte_stream_interface& stream) {
    // Allocated once and kept across documents; reset relies on finding it.
    if (!previewed_buffer) previewed_buffer = new uchar[preview_size];
    uint n = stream.read(previewed_buffer, preview_size);
    // Every later step indexes by n, so it is held to the buffer's size whatever the stream
    // reports.
    if (n > preview_size) n = preview_size;
    // The next three calls pass results through members and must keep this order: the signature
    // fixes which bytes the declaration reader picks, and the matcher weighs both to set
    // s_final_encoding.
    m_potential_encoding = find_potential_encoding(previewed_buffer, n);
    read_xml_encoding_declaration(previewed_buffer, n);
    match_xml_encoding_declaration();
    // The preview must fit the decoder's byte buffer.
    uint size = std::max(m_buffer_size, preview_size);
    m_unicode_buffer = new bstream_unicode_buffer(stream, size, previewed_buffer, n, "cp_1252");
    // The decoder is opened in cp_1252 and switched here, before any character has been taken from
    // it.
    m_unicode_buffer->set_encoding(s_final_encoding);
}

// Operations --------------------------------------------------------------------

// The state of a document not yet read: what construction and reset share.
void html_generator_implementation::start_document() {
    m_offset = m_segment_start_offset = 0;
    m_line = 1;
    m_previous_character = m_character = character(0);
    m_language = char_ptr("");
    m_language_start_offset = 0;
    m_document_language_allowed = !m_fixed_language;
    s_default_encoding = s_final_encoding = nullptr;
    m_potential_encoding = not_examined;
    m_segment_full = false;
    set_pending(meta_data_type::meta_text, 0, 1);
    delete[] m_declared_encoding;
    // The matcher prefers a declared name over everything else, so a leftover from the previous
    // document would decide the encoding of the next.
    m_declared_encoding = nullptr;
    delete m_cross_segment_info;
    m_cross_segment_info = nullptr;
}

bool html_generator_implementation::more() { return m_unicode_buffer && input_left(); }

platform_interface& html_generator_implementation::get_platform() const { return *m_platform; }

// Prepares for another document on the same stream object. Strict mode discards the decoder and
// detects afresh, reading on from where the stream now stands; otherwise the existing decoder is
// reset.
void html_generator_implementation::reset() {
    if (m_own_rules && m_platform_implementation) {
        html_generator_settings settings;
        // Refetching may yield another configuration object, so the pointer is renewed together
        // with the two limits. The other fields of the local settings are not used.
        m_html_config = m_own_rules->refetch(*m_platform_implementation, *m_html_config_spec, settings);
        m_maximum_segment_size = settings.maximum_segment_size;
        m_maximum_markup_depth = settings.maximum_markup_depth;
    } else if (!m_rules) {
        // Without rules the segment size falls back to 0, even if explicit settings gave another
        // value. Rules supplied by the caller keep their limits.
        m_maximum_segment_size = 0;
    }
    start_document();
    // The file name belonged to the first document, so later messages use the general prefix.
    set_prefix(m_message_prefix, nullptr);
    if (m_strict) {
        delete m_unicode_buffer;
        // Nulled before anything below can throw, so that a failed reset leaves more() false and
        // the destructor does not delete the decoder twice.
        m_unicode_buffer = nullptr;
        if (!previewed_buffer || !m_byte_stream)
            throw internal_assertion_failure("assertion failed (previewed_buffer != 0) in html-generator");
        detect_and_open(*m_byte_stream);
    } else if (m_unicode_buffer) {
        m_unicode_buffer->reset();
    }
}

void html_generator_implementation::set_language(const char* name) {
    if (!name) throw assertion_failure("Passing NULL pointer to set_language()");
    m_language = char_ptr(m_language_encoding_map->map_language(name));
    // The document's own language settings count only when the language is not fixed;
    // set_default_language differs in always admitting them.
    m_document_language_allowed = !m_fixed_language;
}

void html_generator_implementation::set_default_language(const char* name) {
    if (!name) throw assertion_failure("Passing NULL pointer to set_default_language()");
    m_language = char_ptr(m_language_encoding_map->map_language(name));
    m_document_language_allowed = true;
}

namespace {
const char* const both_setters = "It is an error to call both set_default_encoding and set_encoding methods.";
const char* const inconsistent =
    "It is an error to set inconsistent character encodings.Please set one unique encoding for a document.";
}  // namespace

void html_generator_implementation::set_encoding(const char* name) {
    // Checked before the mode, so null throws even where the call would otherwise be ignored.
    if (!name) throw assertion_failure("Passing NULL pointer to set_encoding()");
    if (m_strict || m_ignore_encoding_settings) return;
    // The two encoding setters exclude each other within a document; start_document clears both
    // records.
    if (s_default_encoding) throw inconsistent_encoding_setting(both_setters);
    const char* mapped = m_language_encoding_map->map_encoding(name);
    if (!s_final_encoding) {
        // The decoder is switched first and the name recorded after, so a throw here leaves no
        // encoding on record. Repeating the call with a name that maps to the same encoding
        // changes nothing.
        m_unicode_buffer->set_encoding(mapped);
        s_final_encoding = mapped;
    } else if (!char_ptr_utils::char_ptr_equal(s_final_encoding, mapped)) {
        throw inconsistent_encoding_setting(inconsistent);
    }
}

void html_generator_implementation::set_default_encoding(const char* name) {
    if (!name) throw assertion_failure("Passing NULL pointer to set_default_encoding()");
    if (m_strict || m_ignore_encoding_settings) return;
    // Only a final encoding that stands without a default is a conflict; once a default is
    // recorded, the call goes on to compare names.
    if (s_final_encoding && !s_default_encoding) throw inconsistent_encoding_setting(both_setters);
    const char* mapped = m_language_encoding_map->map_encoding(name);
    if (!s_default_encoding) {
        m_unicode_buffer->set_encoding(mapped);
        s_default_encoding = mapped;
    } else if (!char_ptr_utils::char_ptr_equal(s_default_encoding, mapped)) {
        throw inconsistent_encoding_setting(inconsistent);
    }
}

// Encoding detection ------------------------------------------------------------------

html_generator_implementation::encoding_type html_generator_implementation::find_potential_encoding(
    const uchar* b, uint n) {
    // The two-byte marks are tested before the four-byte minimum, so even a two-byte document
    // holding just a mark is recognized. No byte at or beyond n is looked at.
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return utf16_big_endian_mark;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return utf16_little_endian_mark;
    if (n < 4) return no_signature;
    // The bytes of "<?xm" at one byte per character. The full "<?xml" and the blank after it are
    // checked by read_xml_encoding_declaration.
    if (b[0] == 0x3C && b[1] == 0x3F && b[2] == 0x78 && b[3] == 0x6D) return xml_declaration_start;
    // In the four UCS-4 cases the index of 0x3C, the "<", is the place of the significant byte in
    // each group of four: 3, 0, 2 and 1. The declaration reader starts at the same indexes.
    if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0x3C) return ucs4_order_1234;
    if (b[0] == 0x3C && b[1] == 0 && b[2] == 0 && b[3] == 0) return ucs4_order_4321;
    if (b[0] == 0 && b[1] == 0 && b[2] == 0x3C && b[3] == 0) return ucs4_order_2143;
    if (b[0] == 0 && b[1] == 0x3C && b[2] == 0 && b[3] == 0) return ucs4_order_3412;
    return no_signature;
}

// Reduces the preview to one byte per character, then looks for the encoding name in it. False
// means no usable name was found, and m_declared_encoding is then left as it was.
bool html_generator_implementation::read_xml_encoding_declaration(const uchar* bytes, uint n) {
    if (n > preview_size)
        throw internal_assertion_failure("assertion failed (bytes_contained <= 256) in html-generator");
    // Index of the first significant byte and distance to the next. After FF FE the bytes at 2, 4,
    // 6 are taken; after FE FF those at 3, 5, 7, which also skips the mark.
    uint first = 0, step = 1;
    switch (m_potential_encoding) {
    case utf16_little_endian_mark: first = 2; step = 2; break;
    case utf16_big_endian_mark: first = 3; step = 2; break;
    case ucs4_order_1234: first = 3; step = 4; break;
    case ucs4_order_4321: first = 0; step = 4; break;
    case ucs4_order_2143: first = 2; step = 4; break;
    case ucs4_order_3412: first = 1; step = 4; break;
    default: break;
    }
    char s[preview_size + 1];
    uint k = 0;
    // Ends at the first ">" or at the end of the preview. At most 256 bytes are stored at step 1,
    // 127 for UTF-16 and 64 for UCS-4, so the terminator always fits.
    for (uint p = first; p < n && bytes[p] != 0x3E; p += step) s[k++] = static_cast<char>(bytes[p]);
    s[k] = 0;
    uint length = char_ptr_utils::char_ptr_length(s);
    if (length < 6 || std::strncmp(s, "<?xml", 5) != 0 || !is_xml_blank(s[5])) return false;
    uint p = find_substring(s, "encoding", 0);
    if (p >= length) return false;
    // Steps over the eight letters of "encoding". In <?xml version="1.0" encoding="UTF-8"?> p goes
    // from 20 to 28, the "=", the value starts at 30 and ends at 35, and "utf-8" is stored in 6
    // bytes.
    p += 8;
    while (p < length && is_xml_blank(s[p])) ++p;
    if (p >= length || s[p] != '=') return false;
    ++p;
    while (p < length && is_xml_blank(s[p])) ++p;
    char quote = 0;
    // The quote is optional. A quoted value ends at the same quote character, and either kind also
    // ends at a blank.
    if (p < length && (s[p] == '"' || s[p] == '\'')) quote = s[p++];
    uint start = p;
    while (p < length && !(quote && s[p] == quote) && !is_xml_blank(s[p])) ++p;
    if (p == start) return false;
    delete[] m_declared_encoding;
    m_declared_encoding = new char[p - start + 1];
    for (uint i = start; i < p; ++i) {
        char c = s[i];
        // Lowercases A to Z only, without the locale, so that the map is asked for one spelling
        // whatever the document's case.
        m_declared_encoding[i - start] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    }
    m_declared_encoding[p - start] = 0;
    return true;
}

// Chooses the encoding by precedence: the declared name, then the configured fallback for a
// document without signature, then utf_16 for a marked one. "<?xml" or UCS-4 without a declared
// name is an error. The choice must then agree with the byte layout seen.
void html_generator_implementation::match_xml_encoding_declaration() {
    message undeclared(256);
    undeclared << m_message_prefix.ptr() << "Encoding not declared. "
               << "For file not encoded in UTF-8 or UTF-16,"
               << "the file must start with encoding declaration.";
    const bool utf16_mark =
        m_potential_encoding == utf16_big_endian_mark || m_potential_encoding == utf16_little_endian_mark;
    // Depends on the four UCS-4 values being consecutive in encoding_type, 3 to 6.
    const bool ucs4 = m_potential_encoding >= ucs4_order_1234 && m_potential_encoding <= ucs4_order_3412;
    try {
        if (m_declared_encoding)
            s_final_encoding = m_language_encoding_map->map_encoding(m_declared_encoding);
        else if (m_potential_encoding == no_signature)
            s_final_encoding = m_language_encoding_map->map_encoding(m_undeclared_encoding);
        else if (utf16_mark)
            s_final_encoding = m_language_encoding_map->map_encoding("utf_16");
        else
            throw encoding_not_declared(static_cast<char*>(undeclared));
    } catch (encoding_not_supported& e) {
        // Without a declared name it was a fallback the map rejected, so the user is told that the
        // declaration is missing. Otherwise the map's message is passed on with the prefix and the
        // declared name.
        if (!m_declared_encoding) throw encoding_not_declared(static_cast<char*>(undeclared));
        message text(256);
        text << m_message_prefix.ptr() << e.what();
        throw encoding_not_supported(static_cast<char*>(text), m_declared_encoding);
    }
    if (!s_final_encoding)
        throw internal_assertion_failure("assertion failed (s_final_encoding != 0) in html-generator");
    // Compares widths, not exact encodings: a UTF-16 mark demands utf_16, a UCS-4 order demands
    // ucs_4, and anything else must be neither. A marked document whose declared name maps to a
    // one-byte encoding is refused.
    bool agrees;
    if (utf16_mark)
        agrees = char_ptr_utils::char_ptr_equal(s_final_encoding, "utf_16");
    else if (ucs4)
        agrees = char_ptr_utils::char_ptr_equal(s_final_encoding, "ucs_4");
    else
        agrees = !char_ptr_utils::char_ptr_equal(s_final_encoding, "utf_16") &&
                 !char_ptr_utils::char_ptr_equal(s_final_encoding, "ucs_4");
    if (!agrees) {
        // The name can be absent here, for example when the undeclared fallback maps to utf_16 but
        // no mark was seen; the empty text keeps a null out of the message.
        const char* declared = m_declared_encoding ? m_declared_encoding : "";
        message text(256);
        text << m_message_prefix.ptr() << "Encoding, \"" << declared
             << "\", declared in \"<?xml ...\" in the document does not match the encoding used.";
        throw encoding_not_supported(static_cast<char*>(text), declared);
    }
}

// Factories ---------------------------------------------------------------------------

html_generator_interface* make_html_generator(platform_interface& platform, byte_stream_interface& stream,
                                              uint buffer_size) {
    // Makes the configuration-free strict generator, so the first bytes are read and an encoding
    // error is thrown from this call. The caller owns the result and gives it back through
    // delete_html_generator.
    return new html_generator_implementation(platform, stream, buffer_size, nullptr);
}

// A null pointer is accepted and does nothing.
void delete_html_generator(html_generator_interface* generator) { delete generator; }

}  // namespace ostrale
