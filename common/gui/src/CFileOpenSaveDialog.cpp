/*
 * Shows an open or save file dialog and hands the choice back as a path, a title and, for a
 * multiple selection, a folder with a list of names. `Show` packs its settings into a request
 * whose texts are NUL-separated buffers, passes it to the installed presenter or else to the Qt
 * one, and decodes the returned buffers with `readBuffer`. That fills the state `GetNextFileName`
 * reads, so `Show` has to come first. `FileDialogScript` takes the dialog's place with queued
 * answers and records each request; both presenters build path answers through `ForPaths`, so one
 * decoder serves both.
 */
#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/error.h"
#include "qel/gui/keyboard.h"
#include "qel/rounding.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qelcommon {

namespace {

const char* const kSource = "qelTavrin3.CFileOpenSaveDialog";
const QChar kNul(u'\0');

bool isSeparator(QChar c) {
    return c == u'\\' || c == u'/';
}

// The separator a folder is written with: a backslash in a folder that has one or
// names a drive ("C:"), a forward slash otherwise (the root "/" read back is empty).
QChar separatorOf(const QString& path) {
    return path.contains(u'\\') || path.endsWith(u':') ? QChar(u'\\') : QChar(u'/');
}

// The text up to and including its last separator; empty without one.
QString upToLastSeparator(const QString& s) {
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isSeparator(s[i])) return s.left(i + 1);
    return {};
}

QString padded(const QString& s) {
    // A string that already fills the buffer gets no NUL at all; readers then find no terminator,
    // and `left(-1)` gives them the whole string.
    return s + QString(kFileBufferSize - s.size(), kNul);
}

// Only spaces count as blank, as the original trimming did.
bool blank(const QString& s) {
    for (QChar c : s)
        if (c != u' ') return false;
    return true;
}

// The Qt file dialog.
class QtFileDialogPresenter : public FileDialogPresenter {
public:
    std::optional<FileDialogAnswer> Run(const FileDialogRequest& request) override {
        QWidget* owner = request.owner > 0 ? QWidget::find(static_cast<WId>(request.owner)) : nullptr;
        QFileDialog dialog(owner, request.title);
        // Closed, it gives the keyboard back to the window it was opened from.
        qel::gui::TakeKeyboardOnShow(dialog);
        // With Qt's own dialog, the sizing and moving below act on the window the user sees.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(request.mode == 1 ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (request.mode == 1)
            dialog.setFileMode(QFileDialog::AnyFile);
        else
            dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                                      : QFileDialog::ExistingFile);
        // Qt asks before overwriting by default, so a missing flag has to switch the question off.
        if (!(request.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.initialDir.isEmpty()) dialog.setDirectory(request.initialDir);
        if (!request.defaultExt.isEmpty()) dialog.setDefaultSuffix(request.defaultExt);
        const QStringList filters = request.NameFilters();
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // `filterIndex` counts from 1; 0 or an index past the list selects the first filter.
            const int i = request.filterIndex - 1;
            dialog.selectNameFilter(filters[i >= 0 && i < filters.size() ? i : 0]);
        }
        if (!request.ProposedName().isEmpty()) dialog.selectFile(request.ProposedName());
        if (request.centre) {
            // The dialog has not been shown yet, so it needs its size settled before the centre is
            // worked out from it.
            dialog.adjustSize();
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect desk = screen->geometry();
                const auto [x, y] =
                    CentredPosition(desk.width(), desk.height(), dialog.width(), dialog.height());
                // The screen's own origin is added because the primary screen need not start at
                // (0, 0).
                dialog.move(desk.left() + x, desk.top() + y);
            }
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        QStringList paths;
        for (const QString& p : dialog.selectedFiles())
            paths << QDir::toNativeSeparators(p);
        return FileDialogAnswer::ForPaths(paths);
    }
};

QtFileDialogPresenter& qtPresenter() {
    static QtFileDialogPresenter p;
    return p;
}

// Returned by reference so that `SetFileDialogPresenter` can assign through it; null means that
// the Qt dialog is used.
FileDialogPresenter*& installed() {
    static FileDialogPresenter* p = nullptr;
    return p;
}

} // namespace

std::vector<std::pair<QString, QString>> FileDialogRequest::Filters() const {
    std::vector<std::pair<QString, QString>> out;
    const QStringList parts = filterBuffer.split(kNul);
    // Descriptions and patterns alternate: "Books|*.xlsx" arrives as "Books", "*.xlsx" and two
    // empty parts, which gives one pair. A last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break; // the closing NULs
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

QStringList FileDialogRequest::NameFilters() const {
    QStringList out;
    for (auto [description, patterns] : Filters()) {
        // Qt takes the patterns from the brackets that end the text, split on
        // blanks: a description's own "(*.xlsx;*.xlsm)" would be read as one.
        description = description.trimmed();
        // "Books (*.xlsx;*.xlsm)" is cut to "Books" and ends as "Books (*.xlsx *.xlsm)". A text
        // that is nothing but a bracket (`open` is 0) is kept, since cutting it would leave no
        // description.
        if (const qsizetype open = description.lastIndexOf(u'('); description.endsWith(u')') && open > 0)
            description = description.left(open).trimmed();
        out << description + " (" + patterns.replace(u';', u' ') + ")";
    }
    return out;
}

QString FileDialogRequest::ProposedName() const {
    return fileBuffer.left(fileBuffer.indexOf(kNul));
}

// One path is stored as it stands. Several become folder, NUL, name, NUL, name and two closing
// NULs; the folder comes from the first path alone, so all paths must lie in the same one.
FileDialogAnswer FileDialogAnswer::ForPaths(const QStringList& paths) {
    FileDialogAnswer a;
    if (paths.isEmpty()) return a;
    auto bareName = [](const QString& p) { return p.mid(upToLastSeparator(p).size()); };
    if (paths.size() == 1) {
        a.fileBuffer = padded(paths[0]);
    } else {
        QString folder = upToLastSeparator(paths[0]);
        // "C:\data\" loses its last separator, while the roots "C:\" and "/" keep theirs.
        if (folder.size() > 1 && isSeparator(folder.back()) && !folder.endsWith(QStringLiteral(":\\")))
            folder.chop(1);
        QString buffer = folder;
        for (const QString& p : paths)
            buffer += kNul + bareName(p);
        buffer += QString(2, kNul);
        // A long selection is kept whole beyond the buffer size rather than cut in the middle of a
        // name.
        a.fileBuffer = buffer.size() < kFileBufferSize ? padded(buffer) : buffer;
    }
    a.titleBuffer = padded(bareName(paths[0]));
    return a;
}

// The presenter is not owned: it must live until another one is installed. The returned pointer
// lets the caller put the former one back.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter) {
    FileDialogPresenter* before = installed();
    installed() = presenter;
    return before;
}

FileDialogScript::FileDialogScript() : before_(SetFileDialogPresenter(this)) {}

// Nested scripts must end in reverse order of construction, or a presenter that is already gone
// would be installed again.
FileDialogScript::~FileDialogScript() {
    SetFileDialogPresenter(before_);
}

FileDialogScript& FileDialogScript::Choose(const QStringList& paths) {
    queue_.push_back({false, FileDialogAnswer::ForPaths(paths)});
    return *this;
}

FileDialogScript& FileDialogScript::Answer(FileDialogAnswer raw) {
    queue_.push_back({false, std::move(raw)});
    return *this;
}

FileDialogScript& FileDialogScript::Cancel() {
    queue_.push_back({true, {}});
    return *this;
}

std::optional<FileDialogAnswer> FileDialogScript::Run(const FileDialogRequest& request) {
    // Recorded before the queue is looked at, so a request that finds no answer is kept too. An
    // empty queue counts as a cancelled dialog.
    requests_.push_back(request);
    if (queue_.empty()) return std::nullopt;
    const Entry e = queue_.front();
    queue_.pop_front();
    if (e.cancel) return std::nullopt;
    return e.answer;
}

std::pair<int, int> CentredPosition(int desktopWidth, int desktopHeight, int windowWidth, int windowHeight) {
    // Halves go to the even number: (1920 - 815) / 2 = 552.5 gives 552, and (1080 - 601) / 2 =
    // 239.5 gives 240. A window larger than the desktop gets a negative position.
    return {static_cast<int>(qel::RoundHalfEven((desktopWidth - windowWidth) / 2.0)),
            static_cast<int>(qel::RoundHalfEven((desktopHeight - windowHeight) / 2.0))};
}

// ---------------------------------------------------------------- CFileOpenSaveDialog

void CFileOpenSaveDialog::checkOwner(std::int64_t handle) {
    if (handle > 0 && !QWidget::find(static_cast<WId>(handle)))
        qel::Raise(kErrInvalidWindowHandle, kSource, "Invalid window handle");
}

void CFileOpenSaveDialog::Init(const QString& filter, int defaultFilter, long /*ignored*/,
                               const QString& fileName, const QString& dialogTitle, std::int64_t hWndOwner,
                               long flags) {
    filter_ = filter;
    defaultFilter_ = defaultFilter;
    fileName_ = fileName;
    dialogTitle_ = dialogTitle;
    checkOwner(hWndOwner);
    hWndOwner_ = hWndOwner;
    flags_ = flags;
}

void CFileOpenSaveDialog::HWndOwner(std::int64_t v) {
    // Checked before it is stored, so a refused handle leaves the former owner in place. Zero and
    // negative handles pass and mean no owner.
    checkOwner(v);
    hWndOwner_ = v;
}

QString CFileOpenSaveDialog::GetNextFileName(int index) const {
    // Entry 0 of `names_` is the folder, so files count from 1: with "C:\data", "a.xlsx",
    // "b.xlsx", index 2 gives "C:\data\b.xlsx". A single selection or an index out of range gives
    // `fileName_`.
    if (fileCount_ != 1 && index >= 1 && index <= fileCount_ && index < names_.size())
        return selectedPath_ + separatorOf(selectedPath_) + names_[index];
    return fileName_;
}

bool CFileOpenSaveDialog::Show(long mode) {
    if (centerDialog_) flags_ |= OFN_ENABLEHOOK;
    // The lengths are checked before `padded` runs, which relies on the text fitting its buffer.
    if (fileName_.size() > kFileBufferSize || fileTitle_.size() > kFileBufferSize || filter_.size() > 32767)
        qel::Raise(kErrComponentFailure, kSource, "CFileOpenSaveDialog component failure");
    if (mode != 0 && mode != 1) return false;

    FileDialogRequest request;
    request.mode = mode;
    // The filter is copied because `replace` edits in place; "A|*.a" becomes "A", NUL, "*.a" and
    // two closing NULs.
    request.filterBuffer = QString(filter_).replace(u'|', kNul) + QString(2, kNul);
    request.filterIndex = defaultFilter_;
    request.fileBuffer = padded(fileName_);
    request.titleBuffer = padded(fileTitle_);
    request.initialDir = initialDir_;
    request.title = dialogTitle_;
    request.defaultExt = defaultExt_;
    request.flags = flags_;
    request.owner = hWndOwner_;
    request.centre = (flags_ & OFN_ENABLEHOOK) != 0;
    request.explorer = request.centre && (flags_ & OFN_EXPLORER) != 0;

    FileDialogPresenter* presenter = installed() ? installed() : &qtPresenter();
    const std::optional<FileDialogAnswer> answer = presenter->Run(request);
    // Cancelling leaves the file name, title and selection of the previous call untouched.
    if (!answer) return false;
    fileName_ = readBuffer(answer->fileBuffer, Buffer::File);
    fileTitle_ = readBuffer(answer->titleBuffer, Buffer::Title);
    return true;
}

QString CFileOpenSaveDialog::readBuffer(const QString& buffer, Buffer kind) {
    QString s = buffer;
    if (blank(s)) return {};
    // Two NULs in a row end the content; cutting there keeps the padding from being split into
    // empty names below.
    const qsizetype pair = s.indexOf(QString(2, kNul));
    if (pair > 0) s.truncate(pair);
    if (kind == Buffer::Title) return s.left(s.indexOf(kNul));

    if (flags_ & OFN_ALLOWMULTISELECT) {
        names_ = s.split(kNul);
        // The folder is not counted: folder and two names make 2. A lone path has no NUL, gives 0,
        // and is handled as a single file.
        fileCount_ = static_cast<int>(names_.size()) - 1;
        if (fileCount_ < 2) {
            selectedPath_ = upToLastSeparator(s);
            fileCount_ = 1;
            return names_[0];
        }
        QString folder = names_[0];
        // The separator goes here and `separatorOf` puts it back when a name is joined: "C:\"
        // becomes "C:", then "C:\a.xlsx"; "/" becomes empty, then "/a.xlsx".
        if (!folder.isEmpty() && isSeparator(folder.back())) folder.chop(1);
        selectedPath_ = folder;
        return folder + separatorOf(folder) + names_[1];
    }
    s = s.left(s.indexOf(kNul));
    fileCount_ = 1;
    selectedPath_ = upToLastSeparator(s);
    return s;
}

} // namespace qelcommon
