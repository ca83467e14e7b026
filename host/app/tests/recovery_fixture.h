// What the recovery tests share: a window over user folders of the test's
// own, with sessions left as an ended program leaves them and the recovery
// dialog answered as a person would.
#pragma once

#include "window_fixture.h"

#include "FileGuard.h"
#include "Recovery.h"
#include "RecoveryDialog.h"

#include "qel/msgbox.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace windowtest {

namespace fs = std::filesystem;
namespace recovery = qelWorkbench::app::recovery;
using qelWorkbench::app::frm_Recovery;

// Every file under `dir` whose name ends with `suffix`, or starts with ".~" (a writer's temporary).
inline std::vector<fs::path> FilesUnder(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() &&
            (name.rfind(".~", 0) == 0 ||
             (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What the dialog listed: "name" or "name [damaged]", and the button pressed.
struct Offer {
    bool shown = false;
    std::vector<std::string> rows;
};

class RecoveryTest : public WindowTest {
public:
    using WindowTest::app;
    using WindowTest::home;

    void TearDown() override {
        if (unblock) unblock();
        for (int fd : heldLocks) ::close(fd);
        WindowTest::TearDown();
    }

    fs::path Root() const { return recovery::DefaultRoot(); }

    // The program started again over the same user folders: no workbook but a new "Book1".
    void Restart() {
        window.reset();
        while (app.Workbooks().Count() > 0)
            app.Workbooks().Item(1).Close(false);
        book = &app.Workbooks().Add();
        Start();
    }

    // A workbook file whose A1 says whose it is.
    static void WriteBook(const fs::path& file, const std::string& name) {
        qelxl::Application other;
        qelxl::Workbook& b = other.Workbooks().Add();
        b.Worksheets().Item(1).Range("A1").SetValue("content of " + name);
        qel::xlsx::saveWorkbookCopy(b, file.string());
    }

    // A session folder as a program leaves it that died: its lock free.
    fs::path LeaveSession(const std::string& id, const std::vector<recovery::Entry>& entries,
                          const std::vector<std::string>& damaged = {}) {
        const fs::path folder = Root() / ("session-" + id);
        fs::create_directories(folder);
        std::ofstream(folder / "session.lock") << "4194999\n";
        for (const recovery::Entry& e : entries) {
            const bool bad = std::find(damaged.begin(), damaged.end(), e.name) != damaged.end();
            if (bad)
                std::ofstream(folder / e.copy) << "PK\x03\x04 not a workbook any more";
            else
                WriteBook(folder / e.copy, e.name);
        }
        recovery::WriteIndex(folder / "index.txt", entries);
        return folder;
    }

    // The record of the locks of the program that left `folder`: it placed
    // `lock`, the file lying there now, with `line`.
    static void RecordLock(const fs::path& folder, const fs::path& lock, const std::string& line) {
        const qelWorkbench::app::fileguard::Stamp placed = qelWorkbench::app::fileguard::StampOf(lock.string());
        recovery::WriteLocks(folder / "locks.txt", {{lock.string(), line, placed.dev, placed.ino}});
    }

    // Another program that runs: it holds its session's lock.
    void HoldLock(const fs::path& folder) {
        int fd = ::open((folder / "session.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        heldLocks.push_back(fd);
    }

    // Offers the recovery copies and answers the dialog (if one comes) with `press`.
    Offer OfferAndPress(const std::string& press, const std::function<void(frm_Recovery&)>& look = {}) {
        Offer offer;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frm_Recovery*>(QApplication::activeModalWidget());
            if (!dialog) return;
            offer.shown = true;
            for (int i = 0; i < dialog->lst_Workbooks->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = dialog->lst_Workbooks->topLevelItem(i);
                const bool tickable = item->flags().testFlag(Qt::ItemIsUserCheckable);
                offer.rows.push_back(item->text(0).toStdString() + (tickable ? "" : " [damaged]"));
            }
            if (look) look(*dialog);
            // "but_Discard" is confirmed, "but_Discard/no" not.
            const std::string button = press.substr(0, press.find('/'));
            if (button == "but_Discard") boxes->Answer(press == button ? qel::vbYes : qel::vbNo);
            dialog->findChild<QPushButton*>(QString::fromStdString(button))->click();
        });
        window->OfferRecovery();
        // A dialog still open would leave the timer's check behind: none may be.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return offer;
    }

    // A tick of the timer, waited for.
    void KeepCopies() {
        window->KeepRecoveryCopies();
        window->FinishRecoveryCopies();
    }

    // No file this process writes may grow beyond `bytes`, as on a full disk
    // (the write fails), until the test calls unblock or ends.
    void FillTheDisk(rlim_t bytes) {
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &old);
        rlimit saved{}, small{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        small = saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        unblock = [saved, old] {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::sigaction(SIGXFSZ, &old, nullptr);
        };
    }

    std::vector<int> heldLocks;
    std::function<void()> unblock; // undoes what a test did to the process
};

} // namespace windowtest
