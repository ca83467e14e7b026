/*
 * Finds which version a worksheet was written by. The stamp in the name qelTavrinVersion decides
 * when there is one; otherwise ReleaseTwoMarks judges by cell contents. The plain functions raise
 * their errors, while the noexcept overloads taking HandOver run them through Trapped, with false
 * or an empty VersionType as the fallback.
 */
#include "common/WorksheetVersion.h"

#include "common/EntryTrap.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/variant.h"

#include <cctype>

namespace qelcommon::m_Update {

namespace {

// "1-based position of `what` in `text` from `from`, 0 when missing", as the
// stamp's parts are cut.
std::size_t InStr(std::size_t from, std::string_view text, char what) {
    std::size_t at = text.find(what, from - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

// `start` is 1-based and must be at least 1. A negative length raises an error, and a start past
// the end gives empty text.
std::string_view Mid(std::string_view text, std::size_t start, long length) {
    if (length < 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    if (start > text.size()) return {};
    return text.substr(start - 1, static_cast<std::size_t>(length));
}

std::string Rounded(std::string_view text) {
    return std::to_string(qel::CheckedLong(Val(text)));
}

} // namespace

// Reads the number at the start of the text and ignores what follows: " 12abc" gives 12 and "abc"
// gives 0.
double Val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) return 0;
    // The number ends here unless a whole exponent follows: "3e2" gives 300, but "3e+" has no
    // exponent digit and gives 3.
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            end = j;
        }
    }
    return qel::ParseNumber(text.substr(start, end - start)).value_or(0);
}

// Matches `text` anywhere within a name, with regard to case, so a longer name containing it
// counts too.
bool NameExists(std::string_view text, qelxl::Worksheet& ws) {
    qelxl::Names& names = ws.Names();
    for (long i = 1; i <= names.Count(); ++i)
        if (names.Item(i).GetName().find(text) != std::string::npos) return true;
    return false;
}

// The stamp still has its quotes, so the major number is read from the second character. For
// "3.1.2" in quotes the first point is at 3: Mid takes "3.", the rest is 1.2 and a quote, and its
// point at 2 splits it into 1 and 2. Val ignores the closing quote. Without a point the length is
// -1 and Mid raises an error.
VersionType VersionStringtoVersionType(std::string_view stamp) {
    VersionType v;
    const std::size_t first = InStr(1, stamp, '.');
    // The point ends the number, so it may stay in the text read.
    v.Major = qel::NumberToString(Val(Mid(stamp, 2, static_cast<long>(first) - 1)));
    const std::string_view rest = stamp.substr(first);
    const std::size_t second = InStr(1, rest, '.');
    v.Minor = Rounded(rest.substr(0, second));
    v.Revision = Rounded(rest.substr(second));
    return v;
}

std::string StampText(qelxl::Worksheet& ws) {
    return m_Interface::WorksheetNametoString(ws.Names().Item("qelTavrinVersion").RefersTo());
}

VersionType GetVersion(qelxl::Worksheet& ws) {
    if (NameExists("qelTavrinVersion", ws)) return VersionStringtoVersionType(StampText(ws));
    return ReleaseTwoMarks(ws);
}

// Judges a sheet without a stamp. A3 must hold one of three texts, else the result is 0.0.0. A1
// then gives a row count: with 8 there, "USL" in row 19 of column 5 means 2.6.0, and anything else
// 2.5.0.
VersionType ReleaseTwoMarks(qelxl::Worksheet& ws) {
    const qel::Variant kind = ws.Range("A3").Value();
    if (kind.IsString() &&
        (kind.AsString() == "QFD" || kind.AsString() == "Pugh" || kind.AsString() == "TO")) {
        const long whats = qel::CheckedLong(qel::CDbl(ws.Range("A1").Value()));
        const qel::Variant usl = ws.Cells(whats + 11, 5).Value();
        return {"2", usl.IsString() && usl.AsString() == "USL" ? "6" : "5", "0"};
    }
    return {"0", "0", "0"};
}

namespace {

// Turns a null sheet into a runtime error. It is called inside the trapped lambdas, so that error
// is handed over instead of leaving a noexcept function.
qelxl::Worksheet& Given(qelxl::Worksheet* ws) {
    if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *ws;
}

} // namespace

bool NameExists(std::string_view text, qelxl::Worksheet* ws, HandOverFn HandOver) noexcept {
    return Trapped(HandOver, "m_Update.NameExists", false, [&] { return NameExists(text, Given(ws)); });
}

VersionType VersionStringtoVersionType(std::string_view stamp, HandOverFn HandOver) noexcept {
    return Trapped(HandOver, "m_Update.VersionStringtoVersionType", VersionType{},
                   [&] { return VersionStringtoVersionType(stamp); });
}

VersionType GetVersion(qelxl::Worksheet* ws, HandOverFn HandOver) noexcept {
    // The stamp's parse reports under its own name, as a procedure of its own.
    return Trapped(HandOver, "m_Update.GetVersion", VersionType{}, [&] {
        qelxl::Worksheet& sheet = Given(ws);
        // Repeats the choice made by the plain GetVersion so that the parse can go to the overload
        // with its own trap. That overload is noexcept, so a bad stamp never reaches the outer
        // trap.
        if (NameExists("qelTavrinVersion", sheet))
            return VersionStringtoVersionType(StampText(sheet), HandOver);
        return ReleaseTwoMarks(sheet);
    });
}

} // namespace qelcommon::m_Update
