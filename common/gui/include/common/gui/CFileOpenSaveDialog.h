// The file open and save dialog of the template and hyperlink dialogs. The
// caller sets the properties, calls `Show` (0 open, 1 save) and on success reads
// the full name, the bare name, the folder and, with several files chosen, the
// names one by one.
//
// The dialog itself is shown by a presenter: the Qt file dialog in the programs,
// a FileDialogScript in tests. The presenter answers with the two buffers a
// common file dialog fills (the file buffer: a full path, or with several files
// the folder and the names, NUL-separated, ending in two NULs; and the title
// buffer), and this class reads them back by the same rules whoever answered.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QFileDialog;

namespace qelcommon {

inline constexpr long OFN_ALLOWMULTISELECT = 0x200;
inline constexpr long OFN_ENABLEHOOK = 0x20;
inline constexpr long OFN_OVERWRITEPROMPT = 0x2;
inline constexpr long OFN_FILEMUSTEXIST = 0x1000;
inline constexpr long OFN_EXPLORER = 0x80000;
inline constexpr long OFN_LONGNAMES = 0x200000;

// Error numbers (as the 32-bit codes read when taken as signed numbers).
inline constexpr long kErrInvalidWindowHandle = static_cast<long>(static_cast<std::int32_t>(0x80044435u));
inline constexpr long kErrComponentFailure = static_cast<long>(static_cast<std::int32_t>(0x80044436u));

inline constexpr int kFileBufferSize = 1024;

// What the dialog is asked to show.
struct FileDialogRequest {
    long mode = 0;        // 0 open, 1 save
    QString filterBuffer; // the filter with NULs for "|", ending in two NULs
    int filterIndex = 1;  // from 1
    QString fileBuffer;   // the proposed name, NUL-padded to 1024 characters
    QString titleBuffer;  // likewise for the title
    QString initialDir;
    QString title;
    QString defaultExt;
    long flags = 0;
    std::int64_t owner = 0;
    bool centre = false;   // the hook is installed to centre the dialog
    bool explorer = false; // which variant of the hook

    // The filter as description and pattern pairs.
    std::vector<std::pair<QString, QString>> Filters() const;
    // The filters as the Qt dialog takes them: each description, without
    // patterns it may show itself, and the pattern part blank-separated in
    // brackets ("Workbooks (*.xlsx *.xlsm)").
    QStringList NameFilters() const;
    // The proposed name: the file buffer up to its first NUL.
    QString ProposedName() const;
};

// What the dialog answered: the two buffers, or nothing when cancelled.
struct FileDialogAnswer {
    QString fileBuffer;
    QString titleBuffer;

    // The buffers a common dialog fills for these full paths: one path as it is,
    // several as the folder and the bare names.
    static FileDialogAnswer ForPaths(const QStringList& paths);
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    virtual std::optional<FileDialogAnswer> Run(const FileDialogRequest& request) = 0;
};

// Installs the presenter (nullptr: the Qt file dialog); returns the one before.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

// A test's script: while it lives it answers every file dialog from its queue
// (cancel once the queue is empty) and keeps the requests.
class FileDialogScript : public FileDialogPresenter {
public:
    FileDialogScript();
    ~FileDialogScript() override;
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    FileDialogScript& Choose(const QStringList& paths);
    FileDialogScript& Answer(FileDialogAnswer raw);
    FileDialogScript& Cancel();
    const std::vector<FileDialogRequest>& Requests() const { return requests_; }

    std::optional<FileDialogAnswer> Run(const FileDialogRequest& request) override;

private:
    struct Entry {
        bool cancel = false;
        FileDialogAnswer answer;
    };
    std::deque<Entry> queue_;
    std::vector<FileDialogRequest> requests_;
    FileDialogPresenter* before_;
};

// Where the centring hook puts a window: the middle of the desktop, halves to even.
std::pair<int, int> CentredPosition(int desktopWidth, int desktopHeight, int windowWidth, int windowHeight);

class CFileOpenSaveDialog {
public:
    CFileOpenSaveDialog() = default;

    // Stores the filter, filter index, file name and title, then checks the owner
    // (raising "Invalid window handle" for a positive handle that is no window)
    // and stores it and the flags. The third argument is ignored.
    void Init(const QString& filter, int defaultFilter, long ignored, const QString& fileName,
              const QString& dialogTitle, std::int64_t hWndOwner, long flags);

    bool CenterDialog() const { return centerDialog_; }
    void CenterDialog(bool v) { centerDialog_ = v; }
    const QString& DefaultExt() const { return defaultExt_; }
    void DefaultExt(const QString& v) { defaultExt_ = v; }
    int DefaultFilter() const { return defaultFilter_; }
    void DefaultFilter(int v) { defaultFilter_ = v; }
    const QString& DialogTitle() const { return dialogTitle_; }
    void DialogTitle(const QString& v) { dialogTitle_ = v; }
    int FileCount() const { return fileCount_; }
    const QString& FileName() const { return fileName_; }
    void FileName(const QString& v) { fileName_ = v; }
    const QString& FileTitle() const { return fileTitle_; }
    void FileTitle(const QString& v) { fileTitle_ = v; }
    const QString& Filter() const { return filter_; }
    void Filter(const QString& v) { filter_ = v; }
    long flags() const { return flags_; }
    void flags(long v) { flags_ = v; }
    std::int64_t HWndOwner() const { return hWndOwner_; }
    void HWndOwner(std::int64_t v);
    const QString& InitialDir() const { return initialDir_; }
    void InitialDir(const QString& v) { initialDir_ = v; }
    int MaxFileSize() const { return maxFileSize_; }
    void MaxFileSize(int v) { maxFileSize_ = v; }
    const QString& SelectedPath() const { return selectedPath_; }

    // With several files chosen, entry `index` (from 1) with its folder; otherwise `FileName`.
    QString GetNextFileName(int index) const;
    // 0 open, 1 save; true when the user confirmed a choice.
    bool Show(long mode);

private:
    static void checkOwner(std::int64_t handle);
    enum class Buffer { File, Title };
    QString readBuffer(const QString& buffer, Buffer kind);

    bool centerDialog_ = false;
    QString defaultExt_;
    int defaultFilter_ = 1;
    QString dialogTitle_;
    int fileCount_ = 0;
    QString fileName_;
    QString fileTitle_;
    QString filter_;
    long flags_ = OFN_EXPLORER | OFN_LONGNAMES;
    std::int64_t hWndOwner_ = 0;
    QString initialDir_;
    int maxFileSize_ = kFileBufferSize;
    QString selectedPath_;
    QStringList names_; // entry 0 the folder, then the names of the last multiple choice
};

} // namespace qelcommon
