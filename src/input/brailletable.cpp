/*
 * Fills the braille tables from the lines of one text file. A line beginning with an opening
 * bracket switches the section, and the section decides whether the lines after it become
 * prefixes, characters or nothing. The two counts say how much of the fixed arrays is in use, and
 * an entry is filled before its count goes up. Lines that find no room are counted and end in one
 * warning sentence, while the entries that fitted stay usable.
 */
#include "input/brailletable.h"

#include "input/textfile.h"

namespace zov {

std::array<brlpreftype, 10> brlprefixes;
std::uint8_t brlprefixcount = 0;
std::array<brlchartype, 256> brlchars;
std::uint8_t brlcharcount = 0;
ansistring brailletablename = "czech.ebt";
std::string brailletablewarning;

namespace {

// Splits at the first "="; a line without one is both parts, so that it still lands somewhere
// visible rather than vanishing.
void splitentry(const ansistring& line, ansistring& before, ansistring& after) {
    const auto separator = line.find('=');
    if (separator == ansistring::npos) {
        before = line;
        after = line;
        return;
    }
    before = line.substr(0, separator);
    after = line.substr(separator + 1);
}

enum class sectionkind { none, prefixes, characters, prefixed };

} // namespace

void loadbrailletable() {
    // The count goes to 0 before the file is opened, so a missing table leaves no characters.
    brlcharcount = 0;
    brailletablewarning.clear();
    const auto lines = readtextlines(brailletablename);
    sectionkind section = sectionkind::none;
    ansistring sectionname;
    std::size_t ignoredprefixes = 0;
    std::size_t ignoredchars = 0;
    for (const auto& line : lines) {
        if (!line.empty() && line.front() == '[') {
            // The name is what stands between the first and the last character: "[#cap]" gives
            // "#cap". A lone "[" gives an empty name, which ends the current section.
            sectionname = line.size() >= 2 ? line.substr(1, line.size() - 2) : ansistring();
            if (sectionname == "prefixes") {
                section = sectionkind::prefixes;
                brlprefixcount = 0;
            } else if (sectionname == "characters") {
                section = sectionkind::characters;
            } else if (!sectionname.empty() && sectionname.front() == '#') {
                section = sectionkind::prefixed;
            } else {
                section = sectionkind::none;
            }
            continue;
        }
        switch (section) {
        case sectionkind::none:
            break;
        case sectionkind::prefixes:
            if (line.empty() || line.front() != '#')
                break;
            // Checked before the array is touched, since the count is also the index of the next
            // free entry.
            if (brlprefixcount >= maxbrlprefixes) {
                ++ignoredprefixes;
                break;
            }
            {
                brlpreftype& entry = brlprefixes[brlprefixcount];
                splitentry(line, entry.name, entry.dots);
                ++brlprefixcount;
            }
            break;
        case sectionkind::characters:
        case sectionkind::prefixed:
            if (line.empty())
                break;
            if (brlcharcount >= maxbrlchars) {
                ++ignoredchars;
                break;
            }
            {
                brlchartype& entry = brlchars[brlcharcount];
                // The "#" stays in the stored name, because translatechord compares it with the
                // name taken from the prefix table.
                entry.prefix = section == sectionkind::prefixed ? sectionname : ansistring();
                splitentry(line, entry.text, entry.dots);
                ++brlcharcount;
            }
            break;
        }
    }
    if (ignoredprefixes == 0 && ignoredchars == 0)
        return;
    brailletablewarning = "The braille table " + printable(brailletablename) + " is too long: ";
    if (ignoredprefixes > 0)
        brailletablewarning += std::to_string(ignoredprefixes) + " prefix line(s) beyond the " +
                               std::to_string(maxbrlprefixes) + " that fit";
    // With 12 prefix lines and 256 character lines both counts are 2 and the two halves are
    // joined; with one kind only, its half stands alone.
    if (ignoredprefixes > 0 && ignoredchars > 0)
        brailletablewarning += " and ";
    if (ignoredchars > 0)
        brailletablewarning += std::to_string(ignoredchars) + " character line(s) beyond the " +
                               std::to_string(maxbrlchars) + " that fit";
    brailletablewarning += " were ignored.";
}

} // namespace zov
