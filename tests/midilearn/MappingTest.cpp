/*
 * Checks the rules for controller mappings without sending any MIDI. Table tests cover which
 * mappings are valid, how they are read from XML text, and which ones fit a given parameter. Other
 * tests cover the limit of 512, the round trip from mappings to a tree and back, reading the
 * device id, and the stepping of tokens. Trees go through XML text first, so that every property
 * arrives as a string, as it does in a restored state.
 */
#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using tarnel::midi::Mapping;
using tarnel::midi::MidiLearn;

namespace tarnel::midi
{
// Names a mapping in failure messages.
void PrintTo (const Mapping& m, std::ostream* os)
{
    *os << "{" << m.parameter << ", cc " << m.cc << ", ch " << m.channel << ", " << m.min << ".." << m.max
        << (m.highResolution ? ", 14-bit" : ", 7-bit") << (m.toggle ? ", toggle}" : ", follow}");
}
} // namespace tarnel::midi

namespace
{
Mapping mapping (const char* parameter, int cc, int channel = 0, float min = 0.0f, float max = 1.0f, bool high = false,
                 bool toggle = false)
{
    // Filled by position, so the arguments must keep the order of the fields in Mapping. The
    // defaults give a 7-bit following mapping on any channel over the full range.
    return { parameter, cc, channel, min, max, high, toggle };
}

// One mapping and whether the rules accept it, apart from whether its parameter exists.
struct ValidityCase
{
    const char* name;
    Mapping mapping;
    bool valid;
    friend void PrintTo (const ValidityCase& c, std::ostream* os) { *os << c.name; }
};

class MappingValidity : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P (MappingValidity, FollowsTheRules) { EXPECT_EQ (GetParam().mapping.isValid(), GetParam().valid); }

// Neither NaN nor infinity may pass as a range end. NaN needs care because its comparisons with <
// and > are false, so a test for being outside 0 to 1 would let it through.
const auto nan = std::numeric_limits<float>::quiet_NaN();
const auto inf = std::numeric_limits<float>::infinity();

// Channel 0 stands for any channel and 1 to 16 for a single one. Both range ends must lie in 0 to
// 1, in either order. A 14-bit mapping names the coarse controller, whose fine half is 32 higher,
// so 31 (with 63) is the last one allowed and 32 is refused. A toggle cannot be 14-bit, but the
// same kind of mapping is valid with 7 bits.
INSTANTIATE_TEST_SUITE_P (
    Cases, MappingValidity,
    ::testing::Values (ValidityCase { "cc7AnyChannel", mapping ("drive", 7), true },
                       ValidityCase { "cc0", mapping ("drive", 0), true },
                       ValidityCase { "cc119", mapping ("drive", 119), true },
                       ValidityCase { "negativeCc", mapping ("drive", -1), false },
                       ValidityCase { "cc128", mapping ("drive", 128), false },
                       ValidityCase { "emptyParameter", mapping ("", 7), false },
                       ValidityCase { "channel16", mapping ("drive", 7, 16), true },
                       ValidityCase { "channel17", mapping ("drive", 7, 17), false },
                       ValidityCase { "negativeChannel", mapping ("drive", 7, -1), false },
                       ValidityCase { "reversedRange", mapping ("drive", 7, 0, 0.8f, 0.2f), true },
                       ValidityCase { "minBelowZero", mapping ("drive", 7, 0, -0.1f, 1.0f), false },
                       ValidityCase { "maxAboveOne", mapping ("drive", 7, 0, 0.0f, 1.5f), false },
                       ValidityCase { "nanMin", mapping ("drive", 7, 0, nan, 1.0f), false },
                       ValidityCase { "nanMax", mapping ("drive", 7, 0, 0.0f, nan), false },
                       ValidityCase { "infiniteMax", mapping ("drive", 7, 0, 0.0f, inf), false },
                       ValidityCase { "negativeInfiniteMin", mapping ("drive", 7, 0, -inf, 1.0f), false },
                       ValidityCase { "highResolutionCc31", mapping ("drive", 31, 0, 0, 1, true), true },
                       ValidityCase { "highResolutionCc32", mapping ("drive", 32, 0, 0, 1, true), false },
                       ValidityCase { "highResolutionCc40", mapping ("drive", 40, 0, 0, 1, true), false },
                       ValidityCase { "highResolutionToggle", mapping ("power", 1, 0, 0, 1, true, true), false },
                       ValidityCase { "toggle7Bit", mapping ("power", 64, 0, 0, 1, false, true), true }));

TEST (MappingValidity, ReservedControllersAreNeverValid)
{
    // In MIDI, 6 and 38 are data entry, 96 and 97 increment and decrement, 98 to 101 select NRPN
    // and RPN numbers, and 120 to 127 are channel-mode commands.
    std::vector<int> reserved { 6, 38, 96, 97, 98, 99, 100, 101 };
    for (int cc = 120; cc <= 127; ++cc)
        reserved.push_back (cc);

    for (const int cc : reserved)
    {
        EXPECT_FALSE (mapping ("drive", cc).isValid()) << cc;
        EXPECT_TRUE (tarnel::midi::isReservedController (cc)) << cc;
    }
    // Controller 6 is low enough for a 14-bit pair, so only the reserved rule can refuse it.
    EXPECT_FALSE (mapping ("drive", 6, 0, 0, 1, true).isValid()) << "a 14-bit pair on data entry";
}

//==============================================================================
// Trees read back as they come out of XML (a restored state, the per-machine default): all text.
juce::ValueTree treeFromXml (const juce::String& xml)
{
    auto element = juce::parseXML (xml);
    // Text that does not parse gives an invalid tree, so a case goes on to the reader either way.
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

juce::String mappingXml (const juce::String& attributes) { return "<Mapping " + attributes + "/>"; }

// The version is passed as whole attribute text, so a case can leave it out, change it or add a
// device beside it.
juce::String controllerXml (const juce::String& children, const juce::String& version = "version=\"1\"")
{
    return "<Controller " + version + ">" + children + "</Controller>";
}

// XML text and the mappings expected from it, in document order. An empty list means that nothing
// was accepted.
struct ReadCase
{
    const char* name;
    juce::String xml;
    std::vector<Mapping> expected;
    friend void PrintTo (const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class TreeReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P (TreeReading, GivesTheValidMappings)
{
    EXPECT_EQ (MidiLearn::readMappings (treeFromXml (GetParam().xml)), GetParam().expected);
}

// Spells out all seven fields, so a case using it can fail only through what surrounds the
// mapping.
const juce::String driveCc7 =
    "parameter=\"drive\" cc=\"7\" channel=\"0\" min=\"0\" max=\"1\" highResolution=\"0\" toggle=\"0\"";

// The long numbers would wrap to valid ones in 32 bits: 4294967297 is 2^32 + 1, 4294967303 is 2^32
// + 7 and 4294967299 is 2^32 + 3. They must be refused, not cut down. The max of 1e300 is too
// large for a float. A bad field drops its whole mapping, while a missing one takes its default,
// except for the parameter and the controller. The first valid mapping of a parameter wins, so an
// invalid one on controller 6 does not block the next on 11.
INSTANTIATE_TEST_SUITE_P (
    Cases, TreeReading,
    ::testing::Values (
        ReadCase { "textProperties", controllerXml (mappingXml (driveCc7)), { mapping ("drive", 7) } },
        ReadCase { "textFractions",
                   controllerXml (mappingXml ("parameter=\"mix\" cc=\"1\" channel=\"3\" min=\"0.5\" max=\"0.25\" "
                                              "highResolution=\"1\" toggle=\"0\"")),
                   { mapping ("mix", 1, 3, 0.5f, 0.25f, true) } },
        ReadCase { "missingFieldsTakeDefaults",
                   controllerXml (mappingXml ("parameter=\"tone\" cc=\"20\"")),
                   { mapping ("tone", 20) } },
        ReadCase { "missingCc", controllerXml (mappingXml ("parameter=\"tone\"")), {} },
        ReadCase { "missingParameter", controllerXml (mappingXml ("cc=\"20\"")), {} },
        ReadCase { "version2", controllerXml (mappingXml (driveCc7), "version=\"2\""), {} },
        ReadCase { "versionMissing", controllerXml (mappingXml (driveCc7), ""), {} },
        ReadCase { "versionWrappingTo1", controllerXml (mappingXml (driveCc7), "version=\"4294967297\""), {} },
        ReadCase { "ccWrappingTo7", controllerXml (mappingXml ("parameter=\"drive\" cc=\"4294967303\"")), {} },
        ReadCase { "channelWrappingTo3",
                   controllerXml (mappingXml ("parameter=\"drive\" cc=\"7\" channel=\"4294967299\"")),
                   {} },
        ReadCase {
            "hugeDigitRun", controllerXml (mappingXml ("parameter=\"drive\" cc=\"99999999999999999999999\"")), {} },
        ReadCase { "maxBeyondFloat", controllerXml (mappingXml ("parameter=\"drive\" cc=\"7\" max=\"1e300\"")), {} },
        ReadCase {
            "duplicateParameterFirstWins",
            controllerXml (mappingXml ("parameter=\"mix\" cc=\"10\"") + mappingXml ("parameter=\"mix\" cc=\"11\"")),
            { mapping ("mix", 10) } },
        ReadCase {
            "invalidFirstDoesNotHideSecond",
            controllerXml (mappingXml ("parameter=\"mix\" cc=\"6\"") + mappingXml ("parameter=\"mix\" cc=\"11\"")),
            { mapping ("mix", 11) } },
        ReadCase {
            "otherChildrenIgnored",
            controllerXml ("<Other parameter=\"mix\" cc=\"10\"/>" + mappingXml ("parameter=\"drive\" cc=\"12\"")),
            { mapping ("drive", 12) } },
        ReadCase { "otherRoot", "<Controllers version=\"1\">" + mappingXml (driveCc7) + "</Controllers>", {} }));

TEST (TreeReading, KeepsTheFirst512AcceptedOf600)
{
    // An invalid mapping comes first. If it used up one of the 512 places, the last mapping kept
    // would be p510.
    juce::String children = mappingXml ("parameter=\"bad\" cc=\"120\"");
    for (int i = 0; i < 600; ++i)
        children += mappingXml ("parameter=\"p" + juce::String (i) + "\" cc=\"" + juce::String (1 + i % 5) + "\"");

    const auto mappings = MidiLearn::readMappings (treeFromXml (controllerXml (children)));
    // Stops the test on a wrong size, since front and back must not be called on an empty list.
    ASSERT_EQ (mappings.size(), 512u);
    EXPECT_EQ (mappings.front().parameter, "p0");
    EXPECT_EQ (mappings.back().parameter, "p511");
}

TEST (TreeReading, MakeTreeSurvivesXmlTextExactly)
{
    // Includes fractions such as 1/3 that have no short decimal form. They compare equal only if
    // the text carries enough digits to give back the same float.
    const std::vector<Mapping> mappings { mapping ("drive", 7), mapping ("mix", 1, 16, 0.1f, 0.7f, true),
                                          mapping ("power", 64, 2, 0.3f, 0.0f, false, true),
                                          mapping ("tone", 119, 0, 1.0f / 3.0f, 0.999f) };
    const auto tree = MidiLearn::makeTree (mappings);
    // makeTree knows nothing of devices; callers set that property themselves.
    EXPECT_FALSE (tree.hasProperty ("device"));

    const auto text = tree.createXml()->toString();
    EXPECT_EQ (MidiLearn::readMappings (treeFromXml (text)), mappings);
}

TEST (TreeReading, DeviceOnlyFromAControllerTree)
{
    // The device is subject to the same root name and version checks as the mappings. A wrong
    // version, another root or an invalid tree gives an empty id, which means off.
    EXPECT_EQ (MidiLearn::getDeviceId (treeFromXml (controllerXml ({}, "version=\"1\" device=\"abc\""))), "abc");
    EXPECT_EQ (MidiLearn::getDeviceId (treeFromXml (controllerXml ({}, "version=\"2\" device=\"abc\""))), "");
    EXPECT_EQ (MidiLearn::getDeviceId (treeFromXml ("<Other version=\"1\" device=\"abc\"/>")), "");
    EXPECT_EQ (MidiLearn::getDeviceId ({}), "");
}

TEST (Tokens, WrapThroughTheNegativesAndSkipZero)
{
    // Tokens go up by two, so bit 0 keeps its value. 2147483646 + 2 is one past the largest int
    // and wraps to the smallest. From -2 the next step would be 0, which is skipped, giving 2.
    EXPECT_EQ (MidiLearn::nextToken (0), 2);
    EXPECT_EQ (MidiLearn::nextToken (2147483646), std::numeric_limits<int>::min());
    EXPECT_EQ (MidiLearn::nextToken (-4), -2);
    EXPECT_EQ (MidiLearn::nextToken (-2), 2);
}

//==============================================================================
struct UsableCase
{
    // A mapping and whether the test processor can use it. This goes beyond validity, as it also
    // depends on the parameter.
    const char* name;
    Mapping mapping;
    bool usable;
    friend void PrintTo (const UsableCase& c, std::ostream* os) { *os << c.name; }
};

class MappingUsable : public ::testing::TestWithParam<UsableCase>
{
};

TEST_P (MappingUsable, NeedsAnAutomatableParameterOfTheRightKind)
{
    // Needs a real set of parameters to look ids up in; the fake devices keep actual MIDI inputs
    // out of the test.
    tarnel::midi::test::TestProcessor processor (
        tarnel::midi::test::makeFakeBackend (std::make_shared<tarnel::midi::test::FakeDevices>()));
    EXPECT_EQ (processor.midiLearn.isUsable (GetParam().mapping), GetParam().usable);
}

// A toggle needs a switch, so it is refused on drive and accepted on power and auto, while
// following works on a switch too. The last case names an existing parameter but a reserved
// controller, so an invalid mapping is unusable whatever it points to.
INSTANTIATE_TEST_SUITE_P (
    Cases, MappingUsable,
    ::testing::Values (UsableCase { "followDrive", mapping ("drive", 7), true },
                       UsableCase { "toggleDrive", mapping ("drive", 7, 0, 0, 1, false, true), false },
                       UsableCase { "togglePower", mapping ("power", 7, 0, 0, 1, false, true), true },
                       UsableCase { "toggleAuto", mapping ("auto", 7, 0, 0, 1, false, true), true },
                       UsableCase { "followSwitch", mapping ("auto", 7), true },
                       UsableCase { "notAutomatable", mapping ("hidden", 7), false },
                       UsableCase { "unknownParameter", mapping ("gone", 7), false },
                       UsableCase { "invalid", mapping ("drive", 100), false }));
} // namespace
