// Which installed font draws a worksheet font, and the symbol font's table.
#include "qel/sheetview/fonts.h"

#include <QFontDatabase>
#include <QList>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>

namespace qel::sheetview {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Our own table of the symbol font's codes 0x20 to 0xFF, each onto a Unicode
// symbol that DejaVu Sans draws: the same symbol where Unicode and DejaVu have
// it, else the nearest in look (pictures of objects become simple shapes,
// clock faces quarter circles, ornate arrows plain heavy ones).
constexpr std::array<char32_t, 224> kWingdings = {
    // 0x20: space, pencil, scissors, scissors, glasses, bell, book, candle,
    //       telephone, telephone sign, envelope, envelope, mailboxes
    U' ', U'✏', U'✂', U'✁', U'∞', U'♪', U'▯', U'♨', U'☎', U'✆', U'✉', U'✉', U'▭', U'▭', U'▭', U'▭',
    // 0x30: folders, documents, file cabinet, hourglass, keyboard, mouse,
    //       trackball, computer, disks, tape, writing hands
    U'▭', U'▭', U'▯', U'▯', U'▯', U'▤', U'⧓', U'⌨', U'⚲', U'◉', U'▣', U'▣', U'▣', U'▣', U'✇', U'✍',
    // 0x40: writing hand, victory hand, ok and thumbs, pointing hands, hand,
    //       faces, bomb, skull, flags
    U'✍', U'✌', U'☝', U'☝', U'☟', U'☜', U'☞', U'☝', U'☟', U'☚', U'☺', U'☻', U'☹', U'●', U'☠', U'⚐',
    // 0x50: pennant, airplane, sun, droplet, snowflake, crosses, stars of
    //       faith, yin yang, om, wheel, aries, taurus
    U'⚑', U'✈', U'☼', U'♦', U'❄', U'✝', U'✞', U'✟', U'✠', U'✡', U'☪', U'☯', U'☉', U'☸', U'♈', U'♉',
    // 0x60: zodiac, ampersands, circles, squares
    U'♊', U'♋', U'♌', U'♍', U'♎', U'♏', U'♐', U'♑', U'♒', U'♓', U'&', U'&', U'●', U'❍', U'■', U'□',
    // 0x70: squares, lozenges, diamonds, command keys, rosettes, quotation marks
    U'▢', U'❑', U'❒', U'⧫', U'⧫', U'◆', U'❖', U'♦', U'⌧', U'▲', U'⌘', U'❀', U'✿', U'❝', U'❞', U'▯',
    // 0x80: circled digits 0 to 10, negative circled digits 0 to 4
    U'⊙', U'①', U'②', U'③', U'④', U'⑤', U'⑥', U'⑦', U'⑧', U'⑨', U'⑩', U'⬤', U'❶', U'❷', U'❸', U'❹',
    // 0x90: negative circled digits 5 to 10, leaves, middle dot, bullet
    U'❺', U'❻', U'❼', U'❽', U'❾', U'❿', U'❦', U'❧', U'☙', U'❧', U'❦', U'☙', U'❦', U'❧', U'·', U'•',
    // 0xA0: small square, circles, squares, stars
    U'▪', U'○', U'◯', U'◎', U'◉', U'◎', U'◌', U'▪', U'◻', U'✦', U'✦', U'★', U'✶', U'✴', U'✹', U'✵',
    // 0xB0: position marks, stars, clock faces
    U'⊕', U'⊕', U'✧', U'⌑', U'?', U'✪', U'✰', U'◴', U'◵', U'◶', U'◷', U'◴', U'◵', U'◶', U'◷', U'◴',
    // 0xC0: clock faces, ribbon arrows, leaves
    U'◵', U'◶', U'◷', U'↲', U'↳', U'↰', U'↱', U'↴', U'↵', U'↶', U'↷', U'❖', U'❦', U'❧', U'☙', U'❦',
    // 0xD0: leaves, erase keys, arrowheads, wide-headed arrows
    U'❧', U'☙', U'❦', U'❧', U'☙', U'⌫', U'⌦', U'◀', U'▶', U'▲', U'▼', U'◄', U'►', U'▴', U'▾', U'⬅',
    // 0xE0: wide-headed and heavy arrows
    U'➡', U'⬆', U'⬇', U'⬉', U'⬈', U'⬋', U'⬊', U'⬅', U'➡', U'⬆', U'⬇', U'⬉', U'⬈', U'⬋', U'⬊', U'⇦',
    // 0xF0: white arrows, boxes, ballot marks, window sign
    U'⇨', U'⇧', U'⇩', U'⬄', U'⇳', U'⬀', U'⬁', U'⬃', U'⬂', U'▭', U'▫', U'✗', U'✓', U'☒', U'☑', U'⊞',
};

// Direction words that worksheets store in their symbol cells.
struct DirectionWord {
    const char* word;
    char32_t symbol;
};
constexpr DirectionWord kDirections[] = {{"increase", U'⬆'}, {"target", U'●'}, {"decrease", U'⬇'}};

bool Installed(const QString& family) {
    // The font database is slow to ask; families do not come and go while we run.
    static std::mutex lock;
    static std::map<QString, bool> known;
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(family);
    if (it == known.end()) it = known.emplace(family, QFontDatabase::hasFamily(family)).first;
    return it->second;
}

} // namespace

FontChoice ChooseFont(std::string_view name) {
    // Twins drawn in the same widths, so that a text fits where the file's
    // column widths expect it to: Calibri, most workbooks' standard font, in a
    // wider face shows its dates as "#####".
    static const std::map<std::string, const char*> standIns = {
        {"arial", "Liberation Sans"},     {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"}, {"calibri", "Carlito"},
        {"cambria", "Caladea"},           {"tahoma", kFallbackFamily},
        {"wingdings", kFallbackFamily},
    };
    std::string key = Lower(Trimmed(name));
    FontChoice choice;
    choice.symbols = key == "wingdings";
    auto it = standIns.find(key);
    QString family = it != standIns.end() ? QString::fromLatin1(it->second)
                                           : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (Installed(family)) {
        choice.family = family;
        return choice;
    }
    choice.family = QString::fromLatin1(kFallbackFamily);
    choice.missing = true;
    return choice;
}

char32_t WingdingsSymbol(char32_t code) {
    if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    if (code < 0x20 || code > 0xFF) return code;
    return kWingdings[code - 0x20];
}

QString WingdingsText(std::string_view text) {
    std::string word = Lower(Trimmed(text));
    for (const DirectionWord& d : kDirections)
        if (word == d.word) return QString::fromUcs4(&d.symbol, 1);
    QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::u32string out;
    for (char32_t c : in.toUcs4())
        out.push_back(WingdingsSymbol(c));
    return QString::fromStdU32String(out);
}

} // namespace qel::sheetview
