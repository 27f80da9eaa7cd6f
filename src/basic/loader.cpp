// The loader: source text to the program's flat list of statements, line by line with the
// parser of parser.h, and the jumps resolved at the end.
#include "basic/files.h"
#include "basic/parser.h"
#include "basic/sourcelines.h"
#include "basic/textcase.h"

#include <fstream>
#include <memory>

namespace zov::basic {

namespace reading {

void parser::parseline(const sourceline& source) {
    line_ = source.number;
    tokens_ = readtokens(source.text, line_, classic_);
    at_ = 0;
    const size_t first = out_.statements.size();
    linestart_[line_] = static_cast<int>(first);
    statements(false);
    if (peek().type != token::tend)
        expected(textid::expectedendofstatement);
    if (out_.statements.size() == first)
        emit(st::nothing);
    const int after = static_cast<int>(out_.statements.size());
    for (size_t i = first; i < out_.statements.size(); ++i)
        if (out_.statements[i].jumpto == endofline &&
            (out_.statements[i].kind == st::iffalse || out_.statements[i].kind == st::jump))
            out_.statements[i].jumpto = after;
}

void parser::parselinelate(const sourceline& source) {
    const size_t statements = out_.statements.size(), data = out_.data.size(),
                 datalines = out_.datalines.size(), fors = openfors_.size(),
                 whiles = openwhiles_.size();
    lastexpected_.reset();
    try {
        parseline(source);
    } catch (const basicerror&) {
        // An expression missing at the end of a statement is GW-BASIC's "Missing operand".
        const bool missing =
            lastexpected_ == textid::expectedexpression && at_ < tokens_.size() && atstatementend();
        out_.statements.resize(statements);
        out_.data.resize(data);
        out_.datalines.resize(datalines);
        openfors_.resize(fors);
        openwhiles_.resize(whiles);
        depth_ = 0;
        line_ = source.number;
        node code = make(op::number);
        code.constant = gwnumber::integer(missing ? 22 : 2);
        code.number = missing ? 22 : 2;
        emit(st::error).exprs.push_back(std::move(code));
    }
}

void parser::resolve() {
    for (statement& s : out_.statements) {
        if ((s.kind == st::jump || s.kind == st::gosub || s.kind == st::run) && s.targetline >= 0)
            s.jumpto = linestatement(s.targetline);
        else if (s.kind == st::restore && s.targetline >= 0) {
            s.jumpto = -2;
            if (linestart_.count(s.targetline)) {
                s.jumpto = static_cast<int>(out_.data.size());
                for (const auto& [number, index] : out_.datalines)
                    if (number >= s.targetline) {
                        s.jumpto = index;
                        break;
                    }
            }
        }
        for (size_t i = 0; i < s.targetlines.size(); ++i)
            s.targets.push_back(linestatement(s.targetlines[i]));
    }
    for (statement& s : out_.statements)
        if (s.kind == st::onerror && s.targetline > 0)
            s.jumpto = linestatement(s.targetline);
        else if (s.kind == st::resume && s.slot == 2)
            s.jumpto = linestatement(s.targetline);
    out_.numkinds.resize(numvars_.size());
    for (const auto& [name, slot] : numvars_)
        out_.numkinds[static_cast<size_t>(slot)] = kindofname(name);
    out_.arraykinds.resize(numarrays_.size());
    for (const auto& [name, slot] : numarrays_)
        out_.arraykinds[static_cast<size_t>(slot)] = kindofname(name);
    const auto names = [](const std::unordered_map<std::string, int>& slots) {
        std::vector<std::string> byslot(slots.size());
        for (const auto& [name, slot] : slots)
            byslot[static_cast<size_t>(slot)] = name;
        return byslot;
    };
    out_.numvarnames = names(numvars_);
    out_.textvarnames = names(textvars_);
    out_.numarraynames = names(numarrays_);
    out_.textarraynames = names(textarrays_);
    out_.commons = commons_;
    out_.numvars = static_cast<int>(numvars_.size());
    out_.textvars = static_cast<int>(textvars_.size());
    out_.numarrays = static_cast<int>(numarrays_.size());
    out_.textarrays = static_cast<int>(textarrays_.size());
}

} // namespace reading

using reading::parser;

// "OPTION TERMINAL" as the first statement of the first line chooses the terminal's own dialect.
bool asksforterminal(const std::vector<sourceline>& lines) {
    if (lines.empty())
        return false;
    std::string words;
    for (const char c : lines.front().text)
        if (c != ' ' && c != '\t')
            words += asciiupper(c);
    return words.rfind("OPTIONTERMINAL", 0) == 0 &&
           (words.size() == 14 || words[14] == ':' || words[14] == '\'');
}

namespace {

// The program of `lines`, in the order of their numbers: every line read now, or when `late`
// each one as it runs; in the dialect the first line chooses unless `classic`.
loadedprogram loadlines(const std::vector<sourceline>& lines, bool late, bool classic) {
    auto loaded = std::make_shared<program>();
    loaded->terminal = !classic && asksforterminal(lines);
    parser reader(*loaded);
    for (const sourceline& line : lines) {
        if (late)
            reader.parselinelate(line);
        else
            reader.parseline(line);
        loaded->lines.emplace_back(line.number, line.text);
    }
    reader.resolve();
    return loaded;
}

std::vector<sourceline> numberedlines(const std::vector<std::pair<int, ansistring>>& lines) {
    std::vector<sourceline> source;
    for (const auto& [number, text] : lines)
        source.push_back({number, number, text});
    return source;
}

} // namespace

loadedprogram loadprogram(std::string_view source) {
    return loadlines(readlines(source), false, false);
}

loadedprogram loadclassiclines(const std::vector<std::pair<int, ansistring>>& lines) {
    return loadlines(numberedlines(lines), true, true);
}

loadedprogram loadsessionprogram(const std::vector<std::pair<int, ansistring>>& lines,
                                 const ansistring& direct) {
    auto loaded = std::make_shared<program>();
    const std::vector<sourceline> source = numberedlines(lines);
    loaded->terminal = asksforterminal(source);
    parser reader(*loaded);
    for (const sourceline& line : source) {
        reader.parselinelate(line);
        loaded->lines.emplace_back(line.number, line.text);
    }
    if (!direct.empty()) {
        // The program's last line falls into an END, never into the direct line.
        reader.parselinelate({0, directline, "END"});
        loaded->directstart = static_cast<int>(loaded->statements.size());
        reader.parselinelate({0, directline, direct});
    }
    reader.resolve();
    return loaded;
}

std::vector<std::pair<int, ansistring>> readsourcelines(std::string_view source) {
    std::vector<std::pair<int, ansistring>> lines;
    for (sourceline& line : readunsortedlines(source))
        lines.emplace_back(line.number, std::move(line.text));
    return lines;
}

loadedprogram loadprogramfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw error(filefailuremessage(path));
    std::string source;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        source.append(buffer, static_cast<size_t>(in.gcount()));
        if (source.size() > maxsourcebytes)
            failload(failure::toolong, 0);
    }
    if (in.bad())
        throw error(filefailuremessage(path));
    loadedprogram loaded = loadprogram(source);
    const size_t slash = path.find_last_of('/');
    std::const_pointer_cast<program>(loaded)->folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return loaded;
}

} // namespace zov::basic
