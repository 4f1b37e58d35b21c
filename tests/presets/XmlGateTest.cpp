/*
 * Pins down which XML text checkOutsideXml accepts and which verdict it gives for the rest. A
 * parameterised table runs short documents under tight limits, testing several rules on both sides
 * of their boundary. Two further tests set other limits, one to allow text runs and one to feed a
 * very deep document. The last test starts from JUCE instead: a tree full of awkward characters
 * and boundary numbers is written out, must pass the gate, and must then parse back equal. A
 * stricter gate rule can therefore break that round trip even where the table still agrees.
 */
#include "presets/files/XmlGate.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using tarnel::files::checkOutsideXml;
using tarnel::files::XmlLimits;
using tarnel::files::XmlVerdict;

// Depth counts the elements open at once, root included: nested (2) gives <a><a></a></a>. With a
// cap of 8, nested (8) is accepted and nested (9) refused. A self-closed element counts as a level
// too, so seven open tags around <a/> sit exactly at the cap.
std::string nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

struct GateCase
{
    // Becomes the last part of the GoogleTest test name, so it must be unique in the table and use
    // only ASCII letters, digits and underscores.
    const char* name;
    // A std::string rather than a C string because the "nul" case carries a zero byte in the
    // middle; its explicit length of 8 keeps the </M> after it.
    std::string text;
    XmlVerdict expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of
    // dumping the bytes of the struct.
    friend void PrintTo (const GateCase& c, std::ostream* os) { *os << c.name; }
};

class XmlGateTable : public ::testing::TestWithParam<GateCase>
{
};

// Number rules the table fixes: an exponent of nine digits passes and one of ten is refused,
// leading zeros not counted. Integers pass up to 9223372036854775807. A value whose low 32 bits
// equal the smallest int is refused, which catches -2147483648 and also -6442450944, since that is
// -3 times 2147483648. Escapes are decoded before the check, so &#49;e9999999999 counts as
// 1e9999999999, while digits after other words, as in a name, are left alone.
TEST_P (XmlGateTable, Verdict)
{
    const auto& c = GetParam();
    XmlLimits limits;
    // The oversized case is 6 + 4100 + 3 = 4109 bytes, just over this cap, while the 500-digit
    // fraction stays well below it.
    limits.maxBytes = 4096;
    limits.maxDepth = 8;
    // Comparing the verdicts as strings makes a failure show their names.
    EXPECT_STREQ (toString (checkOutsideXml (c.text, limits)), toString (c.expected));
}

using V = XmlVerdict;
// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, XmlGateTable, ::testing::Values (
    GateCase { "plain",               R"(<?xml version="1.0" encoding="UTF-8"?><A b="1" c='x'/>)", V::ok },
    GateCase { "comments_outside",    "<!-- before --><A/>\n<!-- after -->\n", V::ok },
    GateCase { "bom",                 "\xEF\xBB\xBF<A/>", V::ok },
    GateCase { "escapes",             R"(<A v="&amp;&lt;&gt;&quot;&apos;&#9;&#x1F600;&#13;&#1;"/>)", V::ok },
    GateCase { "depth_at_cap",        nested (8), V::ok },
    GateCase { "depth_over_cap",      nested (9), V::tooDeep },
    GateCase { "self_closed_at_cap", "<a><a><a><a><a><a><a><a/></a></a></a></a></a></a></a>", V::ok },
    GateCase { "size_over_cap",       "<A v=\"" + std::string (4100, 'x') + "\"/>", V::tooLarge },
    GateCase { "invalid_utf8",        "<M>\xff</M>", V::notUtf8 },
    GateCase { "overlong_utf8",       "<M v=\"\xC0\xAF\"/>", V::notUtf8 },
    GateCase { "nul",                 std::string ("<M>\0</M>", 8), V::notUtf8 },
    GateCase { "raw_control",         "<M v=\"\x01\"/>", V::notUtf8 },
    GateCase { "pi_then_text",        "<A><?p?>x</A>", V::processingInstruction },
    GateCase { "pi_before_root",      "<?p?><A/>", V::processingInstruction },
    GateCase { "late_declaration",    " <?xml version=\"1.0\"?><A/>", V::processingInstruction },
    GateCase { "recursive_entity",    "<!DOCTYPE PRUMA [<!ENTITY a \"&xa;\">]><PRUMA>&a;</PRUMA>", V::doctype },
    GateCase { "system_doctype",      "<!DOCTYPE A SYSTEM \"/dev/zero\"><A v=\"&e;\"/>", V::doctype },
    GateCase { "undeclared_entity",   "<A v=\"&e;\"/>", V::entity },
    GateCase { "upper_case_escape",   "<A v=\"&AMP;\"/>", V::entity },
    GateCase { "bare_ampersand",      "<A v=\"a & b\"/>", V::entity },
    GateCase { "char_ref_zero",       "<A v=\"&#0;\"/>", V::entity },
    GateCase { "char_ref_surrogate",  "<A v=\"&#xD800;\"/>", V::entity },
    GateCase { "char_ref_too_big",    "<A v=\"&#x110000;\"/>", V::entity },
    GateCase { "char_ref_long",       "<A v=\"&#00000065;\"/>", V::entity },
    GateCase { "huge_exponent",       R"(<A value="1e9999999999"/>)", V::number },
    GateCase { "nine_digit_exponent", R"(<A value="1e999999999"/>)", V::ok },
    GateCase { "exponent_leading_zeros", R"(<A value="1e0000000000005"/>)", V::ok },
    GateCase { "escaped_number",      R"(<A value="&#49;e9999999999"/>)", V::number },
    GateCase { "spaced_number",       "<A value=\" \t-1e9999999999\"/>", V::number },
    GateCase { "wide_but_exact",      R"(<A editorW="99999999999" i="9223372036854775807"/>)", V::ok },
    GateCase { "wraps_64_bits",       R"(<A i="9223372036854775808"/>)", V::number },
    GateCase { "twenty_digits",       R"(<A i="00000000000000000000012345678901234567890"/>)", V::number },
    GateCase { "int_min",             R"(<A i="-2147483648"/>)", V::number },
    GateCase { "wraps_onto_int_min",  R"(<A i="-6442450944"/>)", V::number },
    GateCase { "int_min_plus_one",    R"(<A i="-2147483647"/>)", V::ok },
    GateCase { "long_fraction",       "<A v=\"0." + std::string (500, '3') + "\"/>", V::ok },
    GateCase { "number_inside_name",  R"(<A v="Take 99999999999999999999"/>)", V::ok },
    GateCase { "text_refused",        "<A>t</A>", V::text },
    GateCase { "repeated_attribute",  R"(<PARAM id="drive" value="50" value="nan"/>)", V::malformed },
    GateCase { "comment_inside",      "<A><!-- c --></A>", V::malformed },
    GateCase { "cdata_inside",        "<A><![CDATA[x]]></A>", V::malformed },
    GateCase { "mismatched_end",      "<A><B></A></B>", V::malformed },
    GateCase { "unclosed",            "<A><B/>", V::malformed },
    GateCase { "two_roots",           "<A/><B/>", V::malformed },
    GateCase { "lt_in_value",         "<A v=\"<\"/>", V::malformed },
    GateCase { "unterminated_value",  "<A v=\"x/>", V::malformed },
    GateCase { "empty",               "", V::malformed },
    GateCase { "not_xml",             "drive=50", V::malformed },
    // Names: XML 1.0's NameStartChar first, NameChar after it.
    GateCase { "names_of_every_ascii_kind", R"(<_a:b.c-d9 e1="1" :f="2" _="3"><B-2.x/></_a:b.c-d9>)", V::ok },
    GateCase { "names_beyond_ascii",  "<\xC3\x80\xCC\x80\xC2\xB7 \xE2\x81\xB0\xE2\x80\xBF=\"1\" \xF0\x90\x80\x80=\"2\"/>", V::ok },
    GateCase { "attribute_starts_with_digit",  R"(<PRUMA stateVersion="1" 1a="x"/>)", V::malformed },
    GateCase { "attribute_starts_with_dot",    R"(<Controller version="1" .b="1"/>)", V::malformed },
    GateCase { "attribute_starts_with_hyphen", R"(<A -x="1"/>)", V::malformed },
    GateCase { "tag_starts_with_digit",        "<A><1a/></A>", V::malformed },
    GateCase { "tag_starts_with_dot",          "<.b/>", V::malformed },
    GateCase { "tag_starts_with_hyphen",       "<A><-x></-x></A>", V::malformed },
    GateCase { "starts_with_middle_dot",       "<A \xC2\xB7" "b=\"1\"/>", V::malformed },
    GateCase { "starts_with_combining_mark",   "<\xCC\x80" "a/>", V::malformed },
    GateCase { "times_sign_inside",            "<A a\xC3\x97" "b=\"1\"/>", V::malformed },
    GateCase { "no_break_space_inside",        "<A a\xC2\xA0" "b=\"1\"/>", V::malformed },
    GateCase { "past_the_name_planes",         "<\xF3\xB0\x80\x80/>", V::malformed },
    GateCase { "closing_tag_not_a_name",       "<A></.A>", V::malformed }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (XmlGate, TextRunsAreCheckedWhenAllowed)
{
    XmlLimits limits;
    limits.allowText = true;
    EXPECT_EQ (checkOutsideXml ("<A>t<B/>u</A>", limits), XmlVerdict::ok);
    // Allowing text does not exempt it from the number rule; this is the same ten-digit exponent
    // the table refuses in an attribute.
    EXPECT_EQ (checkOutsideXml ("<A>1e9999999999</A>", limits), XmlVerdict::number);
    EXPECT_EQ (checkOutsideXml ("<A><?p?>x</A>", limits), XmlVerdict::processingInstruction);
}

TEST (XmlGate, FiftyThousandLevelsAreRefusedWithoutRecursion)
{
    // The text is 50000 * 7 = 350000 bytes, below the 1048576 allowed, so the size cap cannot
    // answer first and the depth cap of 16 has to.
    EXPECT_EQ (checkOutsideXml (nested (50000), XmlLimits { 1 << 20, 16, false }), XmlVerdict::tooDeep);
}

// Every string the writer can be handed: each control character, the escapes, quotes of both kinds,
// characters from every UTF-8 length, and names beyond ASCII.
juce::String everyAwkwardCharacter()
{
    juce::String s;
    // Starts at 1 because a zero character would end the string.
    for (juce::juce_wchar c = 1; c < 0x80; ++c)
        s << juce::String::charToString (c);
    // Includes the edges of the encoded lengths: 0x7FF is the last two-byte character, 0x800 and
    // 0xFFFF bound three bytes, 0x10000 and 0x10FFFF bound four.
    for (const juce::juce_wchar c :
         { 0x85, 0xA0, 0xFF, 0x7FF, 0x800, 0x2028, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF })
        s << juce::String::charToString (c);
    // This tail looks like markup but is plain data. The writer has to escape it, or the gate
    // would see a processing instruction or a doctype, and the literal &amp; would read back as a
    // bare ampersand.
    return s + "&amp; <?p?>x <!DOCTYPE a> ]]> -->";
}

// unicodeName serves as both an attribute name and a tag name. It must differ from "name" and
// "val", because setting an attribute again replaces its value.
juce::XmlElement awkwardDocument (const juce::String& unicodeName)
{
    const auto awkward = everyAwkwardCharacter();
    juce::XmlElement root ("PROPERTIES");
    auto* first = root.createNewChildElement ("VALUE");
    first->setAttribute ("name", awkward);
    first->setAttribute ("val", awkward + awkward);
    // The low 32 bits of this value are 1, so it passes despite its size.
    first->setAttribute (unicodeName, "-9223372036854775807");
    auto* second = root.createNewChildElement (unicodeName);
    second->setAttribute ("big", juce::String (std::numeric_limits<juce::int64>::max()));
    // One above the smallest int, which the gate itself refuses.
    second->setAttribute ("small", juce::String (std::numeric_limits<int>::min() + 1));
    second->setAttribute ("double", juce::String (-1.0e308));
    second->setAttribute ("tiny", juce::String (4.9e-324));
    second->setAttribute ("nan", juce::String (std::numeric_limits<double>::quiet_NaN()));
    return root;
}

TEST (XmlGate, AcceptsWhatJuceWritesAndJuceReadsItBack)
{
    const auto awkward = everyAwkwardCharacter();
    // JUCE reads names beyond ASCII only where iswalnum knows them (not in the C locale), so the
    // read-back runs on ASCII names; the gate must pass both.
    const auto unicodeNamed = awkwardDocument (juce::String::fromUTF8 ("Gr\xC3\xB6\xC3\x9F"
                                                                       "e_\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ (checkOutsideXml (unicodeNamed.toString().toStdString(), XmlLimits {}), XmlVerdict::ok);
    const auto root = awkwardDocument ("Size_2");

    // The default format puts line breaks and indentation between elements, which must not count
    // as text while text is refused.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine(),
                                juce::XmlElement::TextFormat().withoutHeader() })
    {
        const auto written = root.toString (format).toStdString();
        // Stops here on a refusal, before the parser sees the text, and prints the document that
        // failed.
        ASSERT_EQ (checkOutsideXml (written, XmlLimits {}), XmlVerdict::ok) << written;

        const auto back = juce::parseXML (juce::String::fromUTF8 (written.data(), static_cast<int> (written.size())));
        // Has to be an ASSERT, since the next checks dereference the result.
        ASSERT_NE (back, nullptr);
        // Passing false makes the order of attributes count as well.
        EXPECT_TRUE (back->isEquivalentTo (&root, false));
        // Compares with the source string itself, so a change made while building the tree, which
        // would be alike on both sides above, still shows.
        EXPECT_EQ (back->getChildElement (0)->getStringAttribute ("name"), awkward);
    }

    // Text content as the writer produces it, when a reader allows text.
    juce::XmlElement withText ("A");
    withText.addTextElement (awkward);
    XmlLimits textAllowed;
    // Without this the verdict would be text, whatever the run contains.
    textAllowed.allowText = true;
    EXPECT_EQ (checkOutsideXml (withText.toString().toStdString(), textAllowed), XmlVerdict::ok);
}
} // namespace
