/*
 * Reads characters as lines, groups the lines into paragraphs and hands these out in segments,
 * each paragraph as a text unit and a markup named for a title, a list item or plain text.
 * Language and encoding have to be set before generate_segment, which is then called while more()
 * is true. It leaves the reading to read_byte_stream, which tests lines against their predecessors
 * for a break and passes finished paragraphs to fill_segment. Two running counts tie this
 * together, characters_read for what has left the input and characters_placed for what segments
 * hold; between segments they differ by the pending line, which opens the next segment.
 */
#include "plain-text-generator.h"

#include "ostrale-character-utils.h"
#include "ostrale-failure.h"
#include "ostrale-message.h"
#include "ostrale-platform-interface.h"

namespace ostrale {

namespace {

const uint LF = 10, CR = 13;

// Codes 9 to 13 and the separators Zs, Zl, Zp of the property table.
bool is_break(uint c)
{
    // These are control codes, outside the separator categories, so they are named by range; a
    // plain space is found through the table as Zs.
    if (c >= 9 && c <= 13)
        return true;
    if (c >= unicode_character_utils::CHAR_ATTR_ARRAY_SIZE)
        return false;
    uint category = unicode_character_utils::char_attribute_array[c];
    return category == unicode_character_utils::Zs ||
           category == unicode_character_utils::Zl ||
           category == unicode_character_utils::Zp;
}

// The width of a blank character in indentation units (a space is 6);
// -1 for a character that is not blank.
int blank_width(uint c)
{
    // An em is 12 units, so its common fractions stay whole: a third is 4, a sixth is 2. A tab
    // counts as 8 spaces (48) and a line end as 80 (480). The 0 of U+200B still means blank,
    // unlike -1.
    switch (c) {
    case 0x0020: case 0x000B: case 0x000C: case 0x00A0: case 0x1680:
    case 0x2000: case 0x2002:
        return 6;
    case 0x0009:
        return 48;
    case 0x000A: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return 480;
    case 0x2001: case 0x2003: case 0x3000:
        return 12;
    case 0x2004: case 0x2007:
        return 4;
    case 0x2005: case 0x2008: case 0x202F:
        return 3;
    case 0x2006: case 0x2009:
        return 2;
    case 0x200A:
        return 1;
    case 0x200B:
        return 0;
    default:
        return -1;
    }
}

bool is_lowercase_letter(uint c)
{
    // A code beyond the table is not lower case, so a word starting with one does not bar a title
    // in is_title_heading.
    return c < unicode_character_utils::CHAR_ATTR_ARRAY_SIZE &&
           unicode_character_utils::char_attribute_array[c] ==
               unicode_character_utils::Ll;
}

void append_all(resizable_array<character>& to,
                const resizable_array<character>& from)
{
    for (const character* c = from.begin(); c != from.end(); ++c)
        to.push_back(*c);
}

void append_name(extensible_array<character>& name, const char* s)
{
    for (; *s; ++s)
        name.append(character(static_cast<uchar>(*s)));
}

text text_of(extensible_array<character>& name)
{
    return text(name.rightsize(), name.length());
}

[[noreturn]] void fail_null(const char* operation)
{
    message m(0);
    m << "Passing NULL pointer to " << operation << "()";
    throw assertion_failure(m);
}

}  // namespace

// The caller owns the result and returns it to delete_plain_text_generator. The configuration and
// the platform are held by reference and must outlive it.
generator_interface* make_plain_text_generator(
    const resource_configuration_interface& configuration,
    platform_interface& platform, byte_stream_interface& stream, bool flag,
    plain_text_resources_maker make)
{
    return new plain_text_generator_implementation(configuration, platform,
                                                   stream, flag, make);
}

generator_interface* make_plain_text_generator(
    const resource_configuration_interface& configuration,
    platform_interface& platform,
    unicode_character_stream_with_offset_interface& stream, bool flag,
    plain_text_resources_maker make)
{
    return new plain_text_generator_implementation(configuration, platform,
                                                   stream, flag, make);
}

void delete_plain_text_generator(generator_interface* generator)
{
    delete generator;
}

// --- records ----------------------------------------------------------------

void plain_text_generator_implementation::line::clear()
{
    first_nonblank = 0;
    last_nonblank = 0;
    blank = false;
    list_item = false;
    title = false;
    indentation = 0;
    chars.clear();
}

void plain_text_generator_implementation::para_info::append(
    const resizable_array<character>& from, uint n)
{
    for (uint k = 0; k < n; ++k)
        chars.append(from[k]);
}

// --- construction and operations --------------------------------------------

plain_text_generator_implementation::plain_text_generator_implementation(
    const resource_configuration_interface& config,
    platform_interface& on_platform, byte_stream_interface& stream,
    bool skip, plain_text_resources_maker make)
    : platform(on_platform), arena(1024, 2.0f), configuration(config),
      input(stream, 4096, nullptr, 0, "utf_8"),
      skip_analysis_configuration(skip), language(""), encoding(nullptr),
      characters_read(0), characters_placed(0), maximum_segment_size(0),
      segment_start(0), segment_full(false), end_of_input(false),
      paragraph_count(0), paragraphs_in_segment(0), markup_index(0),
      list_item_name(arena, 2), title_name(arena, 2),
      paragraph_name_p(arena, 1), list_item_tag(arena, 4)
{
    // The input starts as utf_8 while encoding stays null, so generate_segment still refuses to
    // run until set_encoding is called.
    finish_construction(make);
}

plain_text_generator_implementation::plain_text_generator_implementation(
    const resource_configuration_interface& config,
    platform_interface& on_platform,
    unicode_character_stream_with_offset_interface& stream, bool skip,
    plain_text_resources_maker make)
    : platform(on_platform), arena(1024, 2.0f), configuration(config),
      input(stream, 4096, "utf_8"), skip_analysis_configuration(skip),
      language(""), encoding(nullptr), characters_read(0),
      characters_placed(0), maximum_segment_size(0), segment_start(0),
      segment_full(false), end_of_input(false), paragraph_count(0),
      paragraphs_in_segment(0), markup_index(0), list_item_name(arena, 2),
      title_name(arena, 2), paragraph_name_p(arena, 1),
      list_item_tag(arena, 4)
{
    finish_construction(make);
}

void plain_text_generator_implementation::finish_construction(
    plain_text_resources_maker make)
{
    // The resources come first, since both limits are read from them, once for the generator's
    // life.
    resources.reset(make(configuration, platform));
    maximum_segment_size = resources->maximum_segment_size();
    paragraphs_in_segment = resources->paragraphs_in_segment();
    append_name(list_item_name, "li");
    append_name(title_name, "h1");
    append_name(paragraph_name_p, "p");
    list_item_tag.append(character(character::tag_open));
    append_name(list_item_tag, "LI");
    list_item_tag.append(character(character::tag_close));
}

plain_text_generator_implementation::~plain_text_generator_implementation()
{
}

void plain_text_generator_implementation::set_language(const char* name)
{
    if (!name)
        fail_null("set_language");
    // The mapped name is kept, and it is this spelling that is_title_heading and is_sent_start
    // compare.
    language = char_ptr(resources->map_language(name));
}

void plain_text_generator_implementation::set_encoding(const char* name)
{
    if (!name)
        fail_null("set_encoding");
    const char* canonical = resources->map_encoding(name);
    if (!encoding) {
        // Taken only once the decoder accepts it, so that a failure leaves
        // the generator without an encoding.
        input.set_encoding(canonical);
        encoding = canonical;
        return;
    }
    // Another name for the same encoding passes, as canonical names are compared; a different
    // encoding is refused until reset.
    if (!char_ptr_utils::char_ptr_equal(canonical, encoding))
        throw inconsistent_encoding_setting(
            "It is an error to set inconsistent character encodings."
            "Please set one unique encoding for a document.");
}

void plain_text_generator_implementation::reset()
{
    // Language and encoding are dropped too and must be set again. segment_start and markup_index
    // are left alone because generate_segment sets them itself.
    input.reset();
    characters_read = 0;
    characters_placed = 0;
    paragraph_count = 0;
    segment_full = false;
    end_of_input = false;
    paragraph_name = text();
    pending_line.clear();
    language = char_ptr("");
    encoding = nullptr;
}

bool plain_text_generator_implementation::more()
{
    // At the end of the stream a pending line may be all that is left, and it still needs a
    // segment.
    return input.more_input() || pending_line.length() > 0;
}

void plain_text_generator_implementation::generate_segment(
    fillable_segment_with_offset_interface& segment)
{
    // Tested before anything changes, so after this failure the caller can set the missing value
    // and call again.
    if (language.ptr()[0] == '\0' || !encoding)
        throw assertion_failure(
            platform.get_memory_allocator(),
            "the plain-text generator needs to know both the language and "
            "character encoding of the input text.  Please use "
            "generator_interface::set_language to set the input language, "
            "and use generator_interface::set_encoding to set the input "
            "character encoding.");
    if (!skip_analysis_configuration)
        resources->fetch_analysis_configuration(language.ptr());
    // Pending characters are read but not placed, so measuring from here charges them to the new
    // segment at once. With 100 placed, 105 read and a limit of 50, there is room for 45 more.
    uint start = characters_placed;
    segment_start = start;
    markup_index = 0;
    segment_full = false;
    read_byte_stream(segment);

    suballocator& segment_arena = segment.get_suballocator();
    char_array encoding_copy(segment_arena,
                             char_ptr_utils::char_ptr_length(encoding) + 1);
    encoding_copy.copy_chars(encoding);
    segment.set_character_encoding(encoding_copy.ptr());
    // Must follow read_byte_stream, which moves characters_placed from start to the segment's end.
    segment.insert_language_setting_before(
        segment.end_language_setting(),
        language_setting(language.ptr(), start, characters_placed, 0));
    segment.set_start_unicode_offset(start);
    // Asks for the placed characters only; the offsets of the pending line belong to the next
    // segment.
    input.get_offsets(segment.get_offset_list(), characters_placed - start);
    char_array format(segment_arena, sizeof "plaintext");
    format.copy_chars("plaintext");
    segment.set_document_format(format.ptr());
}

// --- line reading -------------------------------------------------------------

character plain_text_generator_implementation::take_character()
{
    // At the end of the input end_of_file leaves this method before the count is raised, so
    // characters_read counts delivered characters only.
    character c = input.peek_character();
    input.advance();
    ++characters_read;
    return c;
}

// Reads through LF, CR or CR LF, or until the segment is full. The first character is taken
// without asking for room, so a call moves on whenever input is left. Only chars is emptied first;
// title, list_item and last_nonblank keep what the caller's line held unless overwritten.
void plain_text_generator_implementation::read_a_line(line& l)
{
    l.chars.clear();
    try {
        character c = take_character();
        l.chars.push_back(c);
        if (c.code() != CR) {
            while (c.code() != LF && segment_has_room()) {
                // Recorded one turn late, so the line end is left out, and so is a character that
                // fills the segment. For "ab" and LF the result is 1.
                if (!is_break(c.code()))
                    l.last_nonblank = static_cast<int>(l.chars.size() - 1);
                c = take_character();
                l.chars.push_back(c);
                if (c.code() == CR)
                    break;
            }
        }
        // A CR LF pair stays whole even if the CR filled the segment, which then runs one
        // character over its size. If the CR ends the input, this peek leads to the catch below.
        if (c.code() == CR && input.peek_character().code() == LF)
            l.chars.push_back(take_character());
    } catch (const end_of_file&) {
        end_of_input = true;
    }
    process_whitespace(l);
}

void plain_text_generator_implementation::process_whitespace(line& l)
{
    // Two spaces and a tab give 12 + 48 = 60. A line without characters comes out blank, with
    // indentation 0.
    uint sum = 0;
    for (uint i = 0; i < l.length(); ++i) {
        int width = blank_width(l.chars[i].code());
        if (width < 0) {
            l.indentation = sum;
            l.blank = false;
            l.first_nonblank = i;
            return;
        }
        sum += width;
    }
    l.indentation = sum;
    l.blank = true;
}

void plain_text_generator_implementation::read_byte_stream(
    fillable_segment_with_offset_interface& segment)
{
    suballocator& segment_arena = segment.get_suballocator();
    line first;
    resizable_array<character> leading;

    // The segment's first line.
    if (pending_line.length() > 0) {
        // A pending line either opened a paragraph already or carries on one cut by size, so no
        // break is looked for and paragraph_name stays.
        first = pending_line;
    } else if (input.more_input()) {
        read_a_line(first);
        // A segment that starts afresh reads as if a blank line came first.
        line before;
        before.chars.push_back(character(LF));
        before.blank = true;
        // Leading blank lines are saved for the first paragraph, so that the segment's text has no
        // gap.
        while (first.blank && !end_of_input) {
            append_all(leading, first.chars);
            before = first;
            read_a_line(first);
        }
        if (is_paragraph_break(first, before, before)) {
            // The break that opens a segment is not counted again.
            --paragraph_count;
            // count_break may have set this on reaching the paragraph limit, but the segment has
            // only begun.
            segment_full = false;
        } else {
            paragraph_name = text_of(paragraph_name_p);
        }
    }

    // The input is at its end or the room is used up, so leading and first make the segment's
    // single paragraph.
    if (end_of_input || !segment_has_room()) {
        segment_full = true;
        para_info p(segment_arena);
        p.start = characters_placed;
        p.name = paragraph_name;
        p.append(leading, leading.size());
        uint n;
        if (segment_has_room()) {
            pending_line.clear();
            n = first.length();
        } else {
            // False, because a line that opens a segment must leave something in it; carried over
            // whole, it would come back unchanged.
            n = find_segment_break(first, false);
        }
        p.append(first.chars, n);
        p.end = characters_read - pending_line.length();
        fill_segment(segment, p);
        characters_placed = p.end;
        return;
    }

    // Paragraphs, until a break fills the segment or it reaches its size.
    while (!segment_full) {
        para_info p(segment_arena);
        p.start = characters_placed;
        p.end = characters_read;
        // Taken now, because the break that ends this paragraph overwrites paragraph_name with the
        // name of the following one.
        p.name = paragraph_name;
        p.append(leading, leading.size());
        leading.clear();
        p.append(first.chars, first.length());
        line previous = first;
        line current;
        bool paragraph_break = false;
        for (;;) {
            // Keeps the last line before a run of blank ones, whose ending decides about a break,
            // while previous moves on to the last blank line.
            line before_blanks = previous;
            current.clear();
            read_a_line(current);
            while (current.blank && !end_of_input && !segment_full) {
                p.append(current.chars, current.length());
                previous = current;
                p.end = characters_read;
                read_a_line(current);
            }
            // Room is tested first, because is_paragraph_break counts what it finds and a line cut
            // off by the limit must not be counted.
            if (segment_has_room() &&
                is_paragraph_break(current, previous, before_blanks)) {
                paragraph_break = true;
                break;
            }
            if (end_of_input || !segment_has_room())
                break;
            p.append(current.chars, current.length());
            previous = current;
            // p.end stays one line behind the reading, so a next line that opens a paragraph is
            // not included in this one.
            p.end = characters_read;
        }
        if (paragraph_break) {
            // The line that broke is the last of the input; as the pending line it makes more()
            // true and goes to a further segment.
            if (end_of_input)
                segment_full = true;
            if (segment_full)
                pending_line = current;
            else
                first = current;
            characters_placed = p.end;
            fill_segment(segment, p);
            continue;
        }
        segment_full = true;
        uint n;
        if (segment_has_room()) {
            pending_line.clear();
            n = current.length();
        } else {
            // A line that follows a line end (not the rest of a line cut
            // in the segment before) may go whole to the next segment.
            const uint placed = p.chars.length();
            n = find_segment_break(current, placed > 0 && is_break(p.chars[placed - 1].code()));
        }
        p.append(current.chars, n);
        p.end = characters_read - pending_line.length();
        characters_placed = p.end;
        fill_segment(segment, p);
    }
}

// --- paragraph and segment breaks ---------------------------------------------

void plain_text_generator_implementation::count_break()
{
    // With a limit of 3 the first segment's opening break is taken back, so breaks 1, 2 and 3 end
    // its three paragraphs and the third fills it. The count runs on, and the next segment fills
    // at 6.
    ++paragraph_count;
    // A count of 0 sets no paragraph limit: segments end by size alone.
    if (paragraphs_in_segment != 0 &&
        paragraph_count % paragraphs_in_segment == 0)
        segment_full = true;
}

// Tries title, list item and ordinary paragraph in that order. A hit names the coming paragraph
// and counts a break, so a line should be passed here only once.
bool plain_text_generator_implementation::is_paragraph_break(
    line& current, const line& previous, const line& before_blanks)
{
    if (current.length() == 0)
        return false;
    if (is_title_heading(current, before_blanks, previous.blank)) {
        current.title = true;
        paragraph_name = text_of(title_name);
        count_break();
        return true;
    }
    if (is_list_item(current, before_blanks, previous.blank)) {
        current.list_item = true;
        paragraph_name = text_of(list_item_name);
        count_break();
        return true;
    }
    // Right after a line with text only deeper indentation can open a paragraph: two spaces (12)
    // after a flush line (0) can, equal indentation cannot.
    if (!previous.blank && current.indentation <= previous.indentation)
        return false;
    if (!is_sent_start(current) && !is_sent_ending_punct(before_blanks))
        return false;
    paragraph_name = text_of(paragraph_name_p);
    count_break();
    return true;
}

bool plain_text_generator_implementation::is_title_heading(
    line& current, const line& before_blanks, bool previous_blank)
{
    if (!char_ptr_utils::char_ptr_equal(language.ptr(), "english"))
        return false;
    if (current.blank)
        return false;
    const uint length = current.length();
    const uint last = static_cast<uint>(current.last_nonblank);
    // One lower-case word outside the list of title words rules the title out; "The Art of War"
    // passes if "of" is listed. Without an analysis configuration the words are not tested, and
    // since is_sent_ending_punct is then false, only a line after a blank one can be a title.
    for (uint i = current.first_nonblank; i <= last && i < length; ++i) {
        uint end = i;
        while (end <= last && end < length &&
               !is_break(current.chars[end].code()))
            ++end;
        if (resources->has_analysis_configuration() && end > i &&
            is_lowercase_letter(current.chars[i].code()) &&
            !resources->is_uncapitalized_title_word(
                text(current.chars.begin() + i, end - i)))
            return false;
        i = end;
    }
    if (previous_blank)
        return true;
    if (!is_sent_ending_punct(before_blanks))
        return false;
    // A title-like line right after another is no title, but keeps the
    // mark so that the line after it is judged the same way.
    current.title = true;
    return !before_blanks.title;
}

bool plain_text_generator_implementation::is_list_item(
    line& current, const line& before_blanks, bool previous_blank)
{
    const uint length = current.length();
    uint end = current.first_nonblank;
    while (end < length && !is_break(current.chars[end].code()))
        ++end;
    uint start = current.first_nonblank < length ? current.first_nonblank
                                                 : length;
    {
        suballocator scratch(1024, 2.0f);
        sequence<text> analyses(scratch);
        // Only the line's first word is looked up. It passes if the first analysis in sorted order
        // begins with the first character of list_item_tag; the rest of the tag is not compared.
        // The analyses live in scratch and are gone after this block.
        resources->list_item_lookup(
            analyses.end(), scratch,
            text(current.chars.begin() + start, end - start));
        sequence<text>::insertion_sort(analyses.begin(), analyses.end());
        sequence<text>::unique(analyses.begin(), analyses.end());
        if (analyses.begin() == analyses.end())
            return false;
        const text& first = *analyses.begin();
        if (first.length() == 0 ||
            !(first[0] == list_item_tag[0]))
            return false;
    }
    // A last_nonblank of -1 turns into a value beyond the length, so has_end is false. In
    // "items:-" the ':' is at 5 and the '-' at 6, which lets a list begin.
    const uint last = static_cast<uint>(before_blanks.last_nonblank);
    const bool has_end = last < before_blanks.length();
    const uint e = has_end ? before_blanks.chars[last].code() : 0;
    if (has_end && last >= 1 && before_blanks.chars[last - 1].code() == ':' &&
        e == '-')
        return true;
    if (has_end && e == ':')
        return true;
    if (is_sent_ending_punct(before_blanks))
        return true;
    // Neighbouring items need no punctuation between them, as the mark set by is_paragraph_break
    // carries the list on.
    if (before_blanks.list_item)
        return true;
    return previous_blank;
}

bool plain_text_generator_implementation::is_sent_start(const line& l) const
{
    if (l.first_nonblank >= l.length())
        return false;
    character c = l.chars[l.first_nonblank];
    if (is_open_paren(c) || unicode_character_utils::is_uppercase(c.code()) ||
        (c.code() >= '0' && c.code() <= '9'))
        return true;
    // These scripts have no capital letters for the test above to find, so a line with text passes
    // by its language alone.
    static const char* const always[] = {"japanese", "simplified-chinese",
                                         "traditional-chinese", "korean"};
    for (const char* name : always)
        if (char_ptr_utils::char_ptr_equal(language.ptr(), name))
            return true;
    return false;
}

bool plain_text_generator_implementation::is_open_paren(character c)
{
    switch (c.code()) {
    case 0x0022: case 0x0028: case 0x003C: case 0x005B: case 0x007B:
    case 0x00AB: case 0x2018: case 0x201C:
        return true;
    default:
        return false;
    }
}

bool plain_text_generator_implementation::is_sent_ending_punct(
    const line& l) const
{
    // Signed, so the scan can reach -1 on a line of breaks alone. One character is judged: for
    // "done.)" it is the ')', not the stop.
    long i = static_cast<long>(l.length()) - 1;
    while (i >= 0 && is_break(l.chars[i].code()))
        --i;
    if (!resources->has_analysis_configuration() || i < 0)
        return false;
    return resources->is_sentence_ending_punct(text(l.chars.begin() + i, 1));
}

uint plain_text_generator_implementation::find_segment_break(const line& l, bool after_break) {
    // The cut goes after the last break character of the line, however far
    // back, so that no word straddles two segments; without one, before the
    // line when it follows a break, else at the limit.
    const uint n = l.length();
    // For "ab cd" the scan stops behind the space with cut 3: "ab " stays and "cd" becomes
    // pending, with last_nonblank 1. A line ending in a break stays whole.
    uint cut = n;
    while (cut > 0 && !is_break(l.chars[cut - 1].code())) --cut;
    // l must not be pending_line itself, which is emptied before l is copied from.
    pending_line.clear();
    if (cut == 0 && !after_break) return n;
    for (uint k = cut; k < n; ++k) pending_line.chars.push_back(l.chars[k]);
    pending_line.last_nonblank = static_cast<int>(n - cut) - 1;
    return cut;
}

void plain_text_generator_implementation::fill_segment(
    fillable_segment_with_offset_interface& segment, para_info& p)
{
    suballocator& segment_arena = segment.get_suballocator();
    // p.chars was made in this segment's arena, so its characters need no copy, unlike the name
    // below.
    text t(p.chars.rightsize(), p.chars.length());
    segment.insert_text_unit_before(
        segment.end_text_unit(),
        text_unit(segment_arena, t, p.start, p.end, false));
    // The name is copied: the generator's tag texts die with the generator,
    // and a segment may outlive it.
    markup m(segment_arena, text_suballocation(segment_arena, p.name).get_text(), false, p.start,
             markup_index++);
    // Positions count from the start of the document, and the end is one past the last character:
    // two paragraphs of 10 characters span 0 to 10 and 10 to 20.
    m.s_first_position = p.start;
    m.s_second_position = p.start;
    m.s_end = p.end;
    m.end_text().insert_before(t);
    segment.insert_markup_before(segment.end_markup(), m);
}

}  // namespace ostrale
