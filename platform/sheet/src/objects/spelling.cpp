/*
 * Checks the text constants of a range against a Hunspell dictionary and writes back the
 * replacements a callback picks. CheckSpelling cuts each text into words and rebuilds it in a
 * second string, so separators and accepted words pass through unchanged. Misspelled words are
 * reported whether or not they are replaced. The application creates one checker on first use and
 * keeps it for later calls.
 */
#include "qel/sheet/spelling.h"

#include "qel/error.h"

#include <hunspell/hunspell.hxx>

#include <cctype>
#include <filesystem>

namespace qelxl {

struct SpellChecker::Impl {
    std::unique_ptr<Hunspell> h;
};

SpellChecker::SpellChecker(const std::string& affPath, const std::string& dicPath)
    : impl_(std::make_unique<Impl>()) {
    if (!std::filesystem::exists(affPath) || !std::filesystem::exists(dicPath))
        qel::Raise(1004, "CheckSpelling", "The spelling dictionary could not be found.");
    impl_->h = std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str());
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::Check(const std::string& word) const {
    return impl_->h->spell(word);
}

std::vector<std::string> SpellChecker::Suggest(const std::string& word) const {
    return impl_->h->suggest(word);
}

// Hunspell adds the word to its dictionary in memory; the dictionary file is not changed.
void SpellChecker::AddWord(const std::string& word) {
    impl_->h->add(word);
}

namespace {

// Bytes from 0x80 up count as letters, so a multibyte character does not split a word.
bool WordChar(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '\'' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

bool CheckWord(const std::string& w) {
    // Words with digits or all in capitals are passed over, as the checker's
    // defaults do.
    bool lower = false;
    for (char c : w) {
        if (std::isdigit(static_cast<unsigned char>(c))) return false;
        if (std::islower(static_cast<unsigned char>(c))) lower = true;
    }
    return lower;
}

} // namespace

std::vector<SpellingIssue> CheckSpelling(const Range& range, SpellChecker& checker,
                                         const SpellingChooser& choose) {
    std::vector<SpellingIssue> issues;
    for (const Range& cell : range.EachCell()) {
        // Formula cells are skipped, since writing corrected text would replace the formula with a
        // constant.
        if (cell.HasFormula().IsBool() && cell.HasFormula().AsBool()) continue;
        qel::Variant v = cell.Value();
        if (!v.IsString()) continue;
        std::string text = v.AsString(), out;
        bool changed = false;
        size_t i = 0;
        while (i < text.size()) {
            if (!WordChar(text[i]) || text[i] == '\'') {
                out += text[i++];
                continue;
            }
            size_t j = i;
            while (j < text.size() &&
                   (WordChar(text[j]) || std::isdigit(static_cast<unsigned char>(text[j]))))
                ++j;
            std::string word = text.substr(i, j - i);
            // Closing apostrophes go back to the text: for "dogs'" j drops from 5 to 4, and the
            // next turn copies the quote as a separator.
            while (!word.empty() && word.back() == '\'') {
                word.pop_back();
                --j;
            }
            if (CheckWord(word) && !checker.Check(word)) {
                SpellingIssue is{cell.Row(), cell.Column(), word, checker.Suggest(word)};
                std::optional<std::string> r;
                try {
                    r = choose ? choose(is) : std::nullopt;
                } catch (const qel::Error& e) {
                    if (e.Number() != qel::vb::UserInterrupt) throw;
                    // Cancelled: the corrections made so far stay, this cell's too.
                    issues.push_back(std::move(is));
                    // The text from the undecided word on is added as it was: if "teh cta" is
                    // cancelled at "cta" after "teh" became "the", the cell gets "the cta".
                    if (changed) cell.SetValue(out + text.substr(i));
                    return issues;
                }
                issues.push_back(std::move(is));
                if (r && *r != word) {
                    out += *r;
                    changed = true;
                    // j counts in the original text, so the replacement is not itself checked,
                    // whatever its length.
                    i = j;
                    continue;
                }
            }
            out += word;
            i = j;
        }
        if (changed) cell.SetValue(out);
    }
    return issues;
}

// The spelling members of the object model live here, with the dictionary.
std::vector<SpellingIssue> Range::CheckSpelling() const {
    Application& app = Parent().Parent().Parent();
    // The qualified name is needed because the member of the same name hides the free function.
    return qelxl::CheckSpelling(*this, app.SpellChecker(), app.GetSpellingChooser());
}

qelxl::SpellChecker& Application::SpellChecker() {
    if (!speller_) speller_ = std::make_shared<qelxl::SpellChecker>();
    return *speller_;
}

} // namespace qelxl
