/*
 * Looks a code up in an attribute table and counts Lt as well as Lu as uppercase; codes from 65536
 * up are not.
 */
#include "ostrale-character-utils.h"

namespace ostrale {

const unsigned int unicode_character_utils::CHAR_ATTR_ARRAY_SIZE = 65536;
const unsigned int unicode_character_utils::CASE_ARRAY_SIZE = 65536;

bool unicode_character_utils::is_uppercase(unsigned int c)
{
    if (c >= CHAR_ATTR_ARRAY_SIZE)
        return false;
    unsigned char category = char_attribute_array[c];
    return category == Lu || category == Lt;
}

}  // namespace ostrale
