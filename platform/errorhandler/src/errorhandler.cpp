/*
 * Holds one error at a time and turns it into a summary, a classification, a log line or a message
 * box. ErrorObject comes first, because it clears the procedure and the classification;
 * ReportProcedure then names the place and Prepare decides the kind. LogError and ShowError read
 * that held state and do nothing when no error is held. The log file's path is worked out anew for
 * each entry.
 */
#include "qel/errorhandler.h"

#include "qel/msgbox.h"
#include "qel/settings.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace qel {
namespace {

constexpr const char* kSettingsKey = "Software\\Corvane, LLC\\QEL Tools 3\\ErrorHandler";

// Escaping keeps one error on one line with a fixed number of tabs, even when a description spans
// several lines. The backslash is doubled so that a real tab and the two characters \t in the text
// stay distinguishable.
void appendField(std::string& line, std::string_view field) {
    for (char c : field) {
        switch (c) {
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\\':
            line += "\\\\";
            break;
        default:
            line += c;
        }
    }
}

std::string nowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    // The text takes 20 characters and a terminator for a four-digit year, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string homeFolder() {
    // An empty HOME counts as unset; otherwise the log folder would become a relative path.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return "/tmp";
}

} // namespace

std::string FormatLogLine(std::string_view time, std::string_view component, std::string_view user,
                          std::string_view procedure, long number, std::string_view source,
                          std::string_view description) {
    std::string line;
    appendField(line, time);
    line += '\t';
    appendField(line, component);
    line += '\t';
    appendField(line, user);
    line += '\t';
    appendField(line, procedure);
    line += '\t';
    // The number needs no escaping, as it holds only digits and perhaps a minus sign.
    line += std::to_string(number);
    line += '\t';
    appendField(line, source);
    line += '\t';
    appendField(line, description);
    line += '\n';
    return line;
}

void ErrorHandler::ErrorObject(const Error& error) {
    error_ = error;
    procedure_.clear();
    // A new error is unclassified until the next Prepare.
    simpleDisplay_ = false;
    kind_ = 0;
    text_.clear();
}

std::string ErrorHandler::ReportProcedure(std::string_view procedure) {
    // Stored even when no error is held, but the next ErrorObject clears it again.
    procedure_ = procedure;
    if (!error_) return {};
    return "Error " + std::to_string(error_->Number()) + " in " + procedure_ + ": " + error_->Description();
}

void ErrorHandler::Prepare() {
    if (!error_) {
        simpleDisplay_ = false;
        kind_ = 0;
        text_.clear();
        return;
    }
    // Only the kind is reduced to two values. An error 1004 gets the exception kind, while its own
    // number stays in the held error and goes to the log.
    kind_ = error_->Number() == kErrorKindUserInput ? kErrorKindUserInput : kErrorKindException;
    text_ = error_->Description();
    simpleDisplay_ = true;
}

void ErrorHandler::LogError(std::string_view fileName, bool& ok) {
    // Set first so that each early return below reports failure; only a complete write and a
    // successful close turn it true.
    ok = false;
    if (!error_) return;
    const std::filesystem::path path = LogPath(fileName);
    // LogPath answers an empty path for a name it cannot use.
    if (path.filename().empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return;

    // The file name stands in for a missing title; a title "Tool" at version 3, 1, 0 gives "Tool
    // 3.1.0".
    std::string component = app_.Title.empty() ? app_.FileName : app_.Title;
    component += " " + std::to_string(app_.Major) + "." + std::to_string(app_.Minor) + "." +
                 std::to_string(app_.Revision);
    const std::string line = FormatLogLine(nowUtc(), component, user_, procedure_, error_->Number(),
                                           error_->Source(), error_->Description());
    // One write of one line with O_APPEND, so concurrent writers do not interleave within a line.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const ssize_t n = ::write(fd, line.data(), line.size());
    // The close stands first in the condition so that the descriptor is released even after a
    // short or failed write.
    ok = (::close(fd) == 0) && n == static_cast<ssize_t>(line.size());
}

void ErrorHandler::ShowError(WindowHandle /*owner*/) {
    // After Prepare the caller is expected to announce the error itself, so a box here would show
    // it twice.
    if (!error_ || simpleDisplay_) return;
    std::string text = error_->Description() + "\n\nError " + std::to_string(error_->Number());
    if (!error_->Source().empty()) text += "\nSource: " + error_->Source();
    if (!procedure_.empty()) text += "\nProcedure: " + procedure_;
    MsgBox(text, vbOKOnly | vbCritical, app_.Title);
}

std::string ErrorHandler::Version() {
    return "3.0.0";
}

std::filesystem::path ErrorHandler::LogFolder() {
    settings::Store store;
    // The setting counts only if it is a non-empty string starting with a slash; anything else
    // falls through to the environment and then to the home folder.
    if (auto v = store.QueryValue(settings::HKEY_CURRENT_USER, kSettingsKey, "LogFolder");
        v && v->type == settings::REG_SZ && !v->data.empty() && v->data.front() == '/')
        return v->data; // a relative folder would move with the working directory: ignored
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::filesystem::path(state) / "qeltools" / "logs";
    return std::filesystem::path(homeFolder()) / ".local" / "state" / "qeltools" / "logs";
}

std::filesystem::path ErrorHandler::LogPath(std::string_view fileName) {
    // The name is meant bare; a path in it must not steer the log elsewhere.
    const std::filesystem::path name = std::filesystem::path(fileName).filename();
    // "a/b/app.log" has been cut to "app.log" by now; a name ending in a slash leaves nothing, and
    // the dot names would mean a folder, so these give an empty path.
    if (name.empty() || name == "." || name == "..") return {};
    return LogFolder() / name;
}

} // namespace qel
