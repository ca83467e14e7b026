// The recent files and the File menu's entries for them.
#include "RecentFiles.h"

#include "qelWorkbench/app/MainWindow.h"

#include "qel/gui/keyboard.h"
#include "qel/msgbox.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qelWorkbench::app {

namespace {

// Keeps up to eight workbook paths as numbered values under one settings key and offers them as
// File menu commands. Add and Remove read the list, change it in memory and hand it whole to
// Write. The window's methods build a fresh RecentFileList per call, so what lasts between calls
// is the stored values and g_read, the last list read. A menu command holds only a position and
// looks its path up when asked, so it follows the list without being rebuilt.
constexpr const char* kRecentKey = "Software\\Corvane, LLC\\Qel Tools 3\\Workbench\\Recent Files";

// Slots count from 0 in the code and from 1 in the settings: slot 0 is File1, slot 7 is File8.
std::string ValueName(std::size_t i) {
    return "File" + std::to_string(i + 1);
}

// One spelling per file: absolute, with links and "..", resolved as far as
// the file exists.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    // A path that cannot be resolved stays as given, so it is still stored and compared, by its
    // plain text.
    return ec ? path : p.string();
}

// The last list read, with the file's state then: the menus ask for it on
// every refresh, and the file changes only when a workbook is opened or saved.
struct ReadList {
    std::filesystem::path file;
    qel::settings::Revision revision;
    std::vector<std::string> list;
};
// Shared by all RecentFileList objects; the file is compared along with the revision because two
// objects may have different stores.
ReadList g_read;

} // namespace

std::vector<std::string> RecentFileList::List() const {
    // Taken before the values are read: a change made during the reading leaves the list marked
    // with the older revision, and the next call reads again.
    const qel::settings::Revision revision = store_.CurrentRevision();
    if (g_read.file == store_.File() && g_read.revision == revision) return g_read.list;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kMax; ++i) {
        std::optional<qel::settings::Value> v =
            store_.QueryValue(qel::settings::HKEY_CURRENT_USER, kRecentKey, ValueName(i));
        // A slot that is missing, empty or no text is skipped, not taken for the end: with File1
        // and File3 set, both are listed, as positions 0 and 1.
        if (!v || v->type != qel::settings::REG_SZ || v->data.empty()) continue;
        if (std::find(out.begin(), out.end(), v->data) == out.end()) out.push_back(v->data);
    }
    g_read = {store_.File(), revision, out};
    return out;
}

void RecentFileList::Add(const std::string& path) {
    const std::string file = Canonical(path);
    std::vector<std::string> list = List();
    // Erased before the insert, so a file already listed only moves: eight entries stay eight,
    // while a new file makes nine and the oldest drops off below.
    std::erase_if(list, [&](const std::string& p) { return Canonical(p) == file; });
    list.insert(list.begin(), file);
    if (list.size() > kMax) list.resize(kMax);
    Write(list);
}

void RecentFileList::Remove(const std::string& path) {
    const std::string file = Canonical(path);
    std::vector<std::string> list = List();
    // Nothing is written when no entry matched.
    if (std::erase_if(list, [&](const std::string& p) { return p == path || Canonical(p) == file; }) > 0)
        Write(list);
}

void RecentFileList::Write(const std::vector<std::string>& paths) {
    using namespace qel::settings;
    if (!store_.CreateKey(HKEY_CURRENT_USER, kRecentKey)) return;
    // Goes through all the slots, not just the filled ones: with three paths, File4 to File8 are
    // deleted, or List would bring old entries back.
    for (std::size_t i = 0; i < kMax; ++i)
        if (i < paths.size())
            store_.SetValue(HKEY_CURRENT_USER, kRecentKey, ValueName(i), Value::Text(paths[i]));
        else
            store_.DeleteValue(HKEY_CURRENT_USER, kRecentKey, ValueName(i));
}

// ---------------------------------------------------------------- the window's

std::vector<std::string> MainWindow::RecentFiles() const {
    return RecentFileList().List();
}

void MainWindow::NoteRecent(const std::string& path) {
    RecentFileList().Add(path);
}

bool MainWindow::OpenRecent(std::size_t index) {
    if (addin_->Busy()) return false;
    std::vector<std::string> list = RecentFiles();
    // The list is read afresh here, so a position taken from an earlier menu may now be past its
    // end.
    if (index >= list.size()) return false;
    const std::string path = list[index];
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        RecentFileList().Remove(path);
        qel::MsgBox("The file '" + path +
                        "' could not be found. It was removed from the list of recent files.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        Sync();
        return false;
    }
    return OpenPath(path);
}

void MainWindow::AddRecentCommands(std::vector<WindowCommand>& list) {
    // Numbered &1 to &8 above Exit, shown only while the list has them.
    auto exit =
        std::find_if(list.begin(), list.end(), [](const WindowCommand& c) { return c.id == "File.Exit"; });
    // Gathered apart from `list`, since adding to that one by one could invalidate `exit`.
    std::vector<WindowCommand> rows;
    for (std::size_t i = 0; i < RecentFileList::kMax; ++i) {
        const std::string number = std::to_string(i + 1);
        // Captures `i` by value because it runs long after the loop; a position past the end gives
        // an empty path, which hides and disables the entry.
        auto path = [i]() -> std::string {
            std::vector<std::string> files = RecentFileList().List();
            return i < files.size() ? files[i] : std::string();
        };
        rows.push_back({.id = "File.Recent" + number,
                        .caption = "&" + number,
                        .menu = "&File",
                        .run = [this, i] { OpenRecent(i); },
                        .separatorBefore = i == 0,
                        .enabled = [path] { return !path().empty(); },
                        .label =
                            [i, number] {
                                const std::vector<std::string> files = RecentFileList().List();
                                if (i >= files.size()) return "&" + number;
                                const std::filesystem::path file(files[i]);
                                QString name = QString::fromStdString(file.filename().string());
                                // Files of one name are told apart by their folders.
                                const auto named = [&](const std::string& f) {
                                    return std::filesystem::path(f).filename() == file.filename();
                                };
                                // The count includes the file itself, so above 1 means a namesake:
                                // /a/x.xlsx and /b/x.xlsx show as "x.xlsx (/a)" and "x.xlsx (/b)".
                                if (std::count_if(files.begin(), files.end(), named) > 1)
                                    name += " (" + QString::fromStdString(file.parent_path().string()) + ")";
                                // An "&" of the name is shown, not taken for the entry's key.
                                return "&" + number + " " + qel::gui::PlainCaption(name).toStdString();
                            },
                        .visible = [path] { return !path().empty(); },
                        .tip = path});
    }
    // Without a File.Exit command `exit` is the end of the list, and the rows go last.
    list.insert(exit, rows.begin(), rows.end());
}

} // namespace qelWorkbench::app
