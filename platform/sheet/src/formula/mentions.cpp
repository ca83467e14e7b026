// What a formula text kept as written names (mentions.h).
#include "formula/mentions.h"

#include "formula/code.h"
#include "formula/lexer.h"
#include "values/values.h"

namespace qelxl::detail {

namespace {

// Whether `r` reads cells by place: a cell, or two cells, columns or rows
// joined by ":".
bool IsPlace(std::string_view r) {
    // The part must be used up: "A1B" reads two of three characters and is no cell. Empty parts
    // are tested first, since ReadPart's 0 for failure would equal their size.
    auto whole = [](std::string_view part, bool col, bool row) {
        RefPart p;
        return !part.empty() && ReadPart(part, 0, col, row, p) == part.size();
    };
    const size_t colon = r.find(':');
    if (colon == std::string_view::npos) return whole(r, true, true);
    const std::string_view a = r.substr(0, colon), b = r.substr(colon + 1);
    // Both ends must be of one kind, so "A1:B" is no place. A second colon stays in b and makes it
    // fail too.
    return (whole(a, true, true) && whole(b, true, true)) || (whole(a, true, false) && whole(b, true, false)) ||
           (whole(a, false, true) && whole(b, false, true));
}

bool IsRefChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '$';
}

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Looks at the first character to choose a handler. Each handler must leave i_ further on than
    // it found it, or this loop would not end.
    Mentions Run() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"')
                SkipText();
            else if (c == '\'')
                Quoted();
            else if (c == '[')
                Bracketed();
            else if (IsIdentStart(c) || IsDigit(c) || c == '$')
                Word();
            else
                ++i_;
        }
        // Moves the result out, so a Reader is good for one run.
        return std::move(out_);
    }

private:
    void SkipText() {
        for (++i_; i_ < s_.size(); ++i_)
            if (s_[i_] == '"') {
                // A doubled quote is part of the text: in "a""b" the scan goes on to the quote
                // after b.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    ++i_;
                    continue;
                }
                ++i_;
                return;
            }
    }

    // Past the "]" that closes the "[" at `at` (brackets nest; "'" escapes
    // the character after it); the text's end when none does.
    size_t Closing(size_t at) const {
        int depth = 0;
        for (size_t k = at; k < s_.size(); ++k) {
            // An escaped bracket does not count toward the depth, so in "[a']b]" the second "]" is
            // the closing one.
            if (s_[k] == '\'' && depth > 0) {
                ++k;
                continue;
            }
            if (s_[k] == '[') ++depth;
            if (s_[k] == ']' && --depth == 0) return k + 1;
        }
        return s_.size();
    }

    // What "!" at `bang` qualifies: #REF!, a reference or a name. Notes a
    // reference by place.
    size_t Qualified(size_t bang) {
        size_t k = bang + 1;
        // The literal moves k past itself; #REF! reads no cells, so byPlace stays as it is.
        if (std::optional<int> err = ReadErrorLiteral(s_, k)) return k;
        size_t end = k;
        while (end < s_.size() && (IsIdentChar(s_[end]) || s_[end] == '$' || s_[end] == ':'))
            ++end;
        // "A1:Data!B2": the range ends where the next sheet's name begins.
        if (end < s_.size() && s_[end] == '!') {
            // For "A1:Data" before a "!", the last colon is at 2, so the end falls after "A1" and
            // Run later reads "Data!B2" as a mention of its own. Without a colon the whole word is
            // the next sheet's name and nothing is qualified here.
            const size_t colon = s_.substr(k, end - k).rfind(':');
            end = colon == std::string_view::npos ? k : k + colon;
        }
        if (IsPlace(s_.substr(k, end - k))) out_.byPlace = true;
        return end;
    }

    void Quoted() {
        const size_t start = i_;
        std::string name;
        // An unclosed quote leaves i_ at the text's end, which ends the scan. A closed one without
        // "!" after it is passed over and gives no mention.
        if (!ReadQuoted(s_, i_, '\'', name) || i_ >= s_.size() || s_[i_] != '!') return;
        const size_t bang = i_;
        i_ = Qualified(bang);
        // Tested only after Qualified has moved i_ past the reference, so its cells are not read
        // again as ones of this workbook. byPlace may still have been set by it.
        if (!name.empty() && name.front() == '[') return; // another workbook's sheet
        out_.sheets.push_back({start, bang, i_, std::move(name)});
    }

    void Bracketed() {
        const size_t start = i_, close = Closing(i_);
        // "[1]Rates!A1": another workbook's sheet.
        size_t k = close;
        while (k < s_.size() && IsIdentChar(s_[k]))
            ++k;
        // At least one character must stand between "]" and "!" to make a sheet's name; otherwise
        // the brackets are a structured reference without a table name.
        if (k > close && k < s_.size() && s_[k] == '!') {
            i_ = Qualified(k);
            return;
        }
        i_ = close;
        Structured("", start, close);
    }

    void Word() {
        const size_t start = i_;
        size_t k = i_;
        // "$" is taken along so that "$A$1" stays one word.
        while (k < s_.size() && (IsIdentChar(s_[k]) || s_[k] == '$'))
            ++k;
        const std::string_view word = s_.substr(start, k - start);
        i_ = k;
        if (k < s_.size() && s_[k] == '!') {
            i_ = Qualified(k);
            out_.sheets.push_back({start, k, i_, std::string(word)});
            return;
        }
        if (k < s_.size() && s_[k] == '[' && IsIdentStart(word.front())) {
            const size_t close = Closing(k);
            i_ = close;
            Structured(std::string(word), start, close);
            return;
        }
        // Must come before the test for a place: "LOG10" is also a valid cell, column LOG and row
        // 10. i_ already stands at "(", so the arguments are scanned as ordinary text.
        if (k < s_.size() && s_[k] == '(') return; // a function
        size_t end = k;
        if (end < s_.size() && s_[end] == ':')
            for (++end; end < s_.size() && IsRefChar(s_[end]);)
                ++end;
        // Only a place takes the part after ":" with it. For "Costs:B2" i_ stays before the colon,
        // and B2 is then read as a word of its own.
        if (IsPlace(s_.substr(start, end - start))) {
            out_.byPlace = true;
            i_ = end;
        }
    }

    // The structured reference from `start` whose brackets end before `close`.
    void Structured(std::string table, size_t start, size_t close) {
        TableMention m{start, close, std::move(table), {}};
        // Leaves out the table's name and the outer brackets: "Pumps[Flow]" has close 11 and a
        // name of 5, so 11 - 5 - 2 = 4 characters from offset 6, "Flow". The length comes from
        // m.table because table has been moved from.
        const std::string_view inside = s_.substr(start + m.table.size() + 1, close - start - m.table.size() - 2);
        // Items at the outer level, apart at commas and colons: "[#This Row],[Head]",
        // "[A]:[C]", "@Flow", "Flow".
        std::string item;
        int depth = 0;
        // Ends one item: outer spaces and a leading "@" go, and items such as "#This Row" are
        // dropped because they name no column.
        auto flush = [&] {
            size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
            std::string name = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
            if (!name.empty() && name.front() == '@') name.erase(0, 1);
            if (!name.empty() && name.front() != '#') m.columns.push_back(std::move(name));
            item.clear();
        };
        for (size_t k = 0; k < inside.size(); ++k) {
            const char c = inside[k];
            // The escaped character joins the name without its "'", and skips the tests below so
            // that it cannot open, close or separate anything.
            if (c == '\'' && k + 1 < inside.size()) {
                item += inside[++k];
                continue;
            }
            // Only brackets at the outer level are dropped. In "[A]:[C]" the first pair brings
            // depth to 1 and back to 0, so the colon separates A from C; a comma inside a pair
            // stays in the name.
            if (c == '[' && depth++ == 0) continue;
            if (c == ']' && --depth == 0) continue;
            if (depth == 0 && (c == ',' || c == ':')) {
                flush();
                continue;
            }
            item += c;
        }
        // The last item has no separator after it.
        flush();
        out_.tables.push_back(std::move(m));
    }

    std::string_view s_;
    size_t i_ = 0;
    Mentions out_;
};

// `text` with each reference to `sheet` replaced by what `with` makes of it.
template <class With> std::string Replaced(std::string_view text, std::string_view sheet, With with) {
    std::string out;
    size_t at = 0;
    // Mentions come in text order and do not overlap, because the reader only moves forward; the
    // subtraction of at below relies on that.
    for (const SheetMention& m : ReadMentions(text).sheets) {
        // at stays put for another sheet's mention, so its text is copied unchanged with the next
        // stretch.
        if (!EqualsNoCase(m.sheet, sheet)) continue;
        out.append(text.substr(at, m.start - at));
        out += with(m);
        at = m.end;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace

Mentions ReadMentions(std::string_view text) {
    // The result holds its own strings and plain offsets, so it may outlive text; the offsets are
    // byte positions in that same text.
    return Reader(text).Run();
}

std::string RenameSheetMentions(std::string_view text, std::string_view from, const std::string& to) {
    return Replaced(text, from, [&](const SheetMention& m) {
        // Everything from the "!" on is kept as written, so only the sheet's name changes and "$"
        // signs and letter case survive.
        return QuoteSheet(to) + std::string(text.substr(m.bang, m.end - m.bang));
    });
}

std::string CutSheetMentions(std::string_view text, std::string_view sheet) {
    // The whole reference goes, not just the sheet's name: "Data!A1:B2+1" becomes "#REF!+1", and a
    // defined name as in "Data!Costs" is cut the same way.
    return Replaced(text, sheet, [](const SheetMention&) { return std::string("#REF!"); });
}

} // namespace qelxl::detail
