// foundation/natural_order.h: the order in which people expect to see names
// and titles: blanks ignored, 'A'-'Z' as 'a'-'z', numbers by value (img9
// before img10), and the test for a leading article "the". Pure functions,
// any thread.
#pragma once

namespace str {

// Negative, zero or positive as `a` sorts before, with or after `b`. Both
// texts are walked byte by byte: white space is skipped; two runs of digits
// compare by value, except that a run starting with '0' on either side is
// compared digit by digit from the left (x010 before x2) and a shorter run
// sorts first there; other bytes compare folded (fold_char), as signed
// bytes, so names starting with a byte of 0x80 or more sort before ASCII
// names. A text that is a prefix of the other sorts first. Null is empty.
// Never allocates.
int natural_compare(const char* a, const char* b);

// True when the text begins with "the" in any case followed by white space
// or '.' ("The Beatles", "the.end"); false for "Theatre", "The" and null.
bool starts_with_the(const char* text);

}  // namespace str
