// The main window: its menus, toolbars, formula bar, tabs and status bar, the
// running of catalogue commands and the following of the engine's state.
#include "qelWorkbench/app/MainWindow.h"

#include "ClipboardCells.h"
#include "FileGuard.h"
#include "Icons.h"
#include "LastResort.h"
#include "LinePaste.h"
#include "Recovery.h"
#include "UndoList.h"
#include "WorkProgress.h"

#include "qelWorkbench/app/SheetArea.h"
#include "qelWorkbench/app/SpellingDialog.h"

#include "qel/error.h"
#include "qel/gui/application.h"
#include "qel/gui/keyboard.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/events.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/sheetview/sheetview.h"
#include "qel/trail.h"

#include "QtStrings.h"
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qelWorkbench::app {

namespace {

// A caption as a sentence names it: without the ellipsis that says a dialog follows.
std::string WithoutEllipsis(std::string caption) {
    const std::string ellipsis = "\u2026";
    if (caption.ends_with(ellipsis)) caption.resize(caption.size() - ellipsis.size());
    return caption;
}

} // namespace

// The window follows a sheet made active by anyone: a command, a tool
// window's button, a library's own code.
struct MainWindow::Follower : qelxl::ApplicationEvents {
    explicit Follower(MainWindow& w) : window(&w) {}
    void SheetActivate(qelxl::Worksheet&) override { window->QueueFollow(); }
    MainWindow* window;
};

MainWindow::MainWindow(qelxl::Application& app, const AddinFactory& addin, WorkbookFiles files)
    : app_(&app), files_(std::move(files)), user_(app), undo_(std::make_unique<UndoList>(app)),
      guard_(std::make_unique<fileguard::Guard>()) {
    // Entries from Qt run in this window's trap from the start; where Qt
    // itself cannot go on, the program ends keeping copies of the workbooks.
    EnterTrap();
    qel::gui::Application::SetEscape(&EndKeepingCopies);
    qel::sheetview::SetEndWhereQtCannotGoOn(&EndKeepingCopies);
    setObjectName("qelWorkbench");
    setWindowTitle("Qel Workbench");
    setContextMenuPolicy(Qt::NoContextMenu); // bars are shown and hidden through the chooser only
    resize(1180, 760);
    qel::gui::AltLettersTypeNothing(*this); // in the cell and the formula bar
    // Its menus' keys work from the start also where no window manager
    // activates a new window.
    qel::gui::TakeKeyboardOnShow(*this);
    // The libraries get this window's handle: it must exist before the add-in starts.
    addin_ = addin(app, static_cast<qel::WindowHandle>(winId()));
    // The add-in has the menus follow from within its own trap, which would
    // tell memory running out as its own error: work nobody asked for.
    addin_->onMenusChanged = [this] { Trapped(Entry::Quiet, [this] { RefreshMenus(); }); };
    addin_->onRepaint = [this] {
        if (area_) area_->Refresh();
    };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildFormulaBar();
    auto* bar = new QWidget(central);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->addWidget(nameBox_);
    barLayout->addWidget(new QLabel("fx", bar));
    barLayout->addWidget(formula_, 1);
    layout->addWidget(bar);
    area_ = new SheetArea(app, *addin_, central);
    layout->addWidget(area_, 1);
    tabs_ = new QTabBar(central);
    tabs_->setObjectName("sheetTabs");
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    layout->addWidget(tabs_);
    setCentralWidget(central);

    status_ = new QLabel(this);
    status_->setObjectName("statusText");
    calculate_ = new QPushButton("Calculate", this);
    calculate_->setObjectName("calculateButton");
    calculate_->setFlat(true);
    circular_ = new QLabel(this);
    circular_->setObjectName("circularText");
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(circular_);
    statusBar()->addPermanentWidget(calculate_);
    connect(calculate_, &QPushButton::clicked, this, &MainWindow::CalculateNow);

    BuildMenus();
    BuildToolbars();

    area_->runPopup = [this](const PopupEntry& entry) {
        Command([&] {
            const std::string caption = WithoutEllipsis(entry.caption);
            RunOutsideCode("\"" + caption + "\"", caption, [&] {
                addin_->RunPopup(entry);
                return true;
            });
            Sync();
        });
    };
    area_->runCommand = [this](const std::string&) { CalculateKey(); };
    area_->showMenu = [this](ContextMenu kind, QPoint at) { Command([&] { ShowContextMenu(kind, at); }); };
    area_->userEdit = [this](const EditScope& scope, const std::function<bool()>& action) {
        return UserEdit(scope, action);
    };
    area_->copyMark = [this] { return MarkedCopy(); };
    area_->endCopyMark = [this] { EndCopyMark(); };
    connect(area_, &SheetArea::MacroRan, this, [this] { Command([this] { AfterOutsideCode("A shape's macro"); }); });
    connect(area_, &SheetArea::SelectionChanged, this, [this] {
        Trapped(Entry::Quiet, [this] {
            RefreshFormulaBar();
            RefreshStatus();
        });
    });
    connect(area_, &SheetArea::WorkbookChanged, this, &MainWindow::Edited);
    connect(area_, &SheetArea::EditTextChanged, formula_, &QLineEdit::setText);
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { Command([&] { ActivateTab(index); }); });
    connect(tabs_, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        Command([&] {
            // While a formula is typed the tab only points there, as its first
            // click did: a sheet renamed under the entry would leave it reading
            // a name that is gone.
            if (ActivateTab(index) && !area_->Editing()) RenameSheet();
        });
    });
    // Long operations write the status bar while they run.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Trapped(Entry::Quiet, [this] { RefreshStatus(); }); });
    timer->start(250);
    // Modeless windows of the libraries change sheets between commands.
    // Focus moving within the window (the cell editor closing) changes nothing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && now->window() == this && (!old || old->window() != this) && !addin_->Busy())
            Trapped(Entry::Quiet, [this] { Sync(); });
    });
    // The spelling checker asks the person about each unknown word.
    app_->SetSpellingChooser(DialogSpellingChooser(*app_, this));
    // Columns fit typed dates in the fonts the sheet is drawn with.
    app_->SetTextWidth(qel::sheetview::TextPoints);
    follower_ = std::make_unique<Follower>(*this);
    app_->AddEventHandler(follower_.get());
    // Clicks and keys in the window's dialogs and tool windows.
    qApp->installEventFilter(this);
    qApp->installEventFilter(new LinePaste(this));
    // Paste is offered while the clipboard holds something to paste; another
    // program may change it at any time.
    const auto clipboardChanged = [this] {
        // From the formats offered alone: another program's table may be
        // large, and is read when it is pasted. Only formats not read here
        // (an image) offer nothing.
        Trapped(Entry::Quiet, [this] {
            clipboardOffers_ =
                ClipboardHoldsCopy() || clipboard::OffersRows(QGuiApplication::clipboard()->mimeData());
            RefreshMenus();
            area_->FollowCopyMark();
        });
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
    clipboardChanged();
    lastCommand_.first.reserve(128);
    // Typing starts in the sheet.
    area_->setFocus();
    StartRecovery();
    Sync();
}

MainWindow::~MainWindow() {
    LeaveTrap();
    qel::gui::Application::SetEscape(nullptr);
    qel::sheetview::SetEndWhereQtCannotGoOn(nullptr);
    qApp->removeEventFilter(this);
    app_->SetSpellingChooser({});
    app_->RemoveEventHandler(follower_.get());
    CloseToolWindows();
    // The add-in ends (and releases the libraries' objects) before the window goes.
    delete area_;
    area_ = nullptr;
    addin_.reset();
}

// ---------------------------------------------------------------- building

bool MainWindow::EnterTyping() {
    return (!area_->Editing() || area_->CommitEdit()) && EnterFormulaBar();
}

void MainWindow::BuildMenus() {
    windowCommands_ = MakeWindowCommands();
    // The window's menus in their usual order, then any other menu its
    // commands name, then Window and the add-in's menus.
    std::vector<std::string> titles = {"&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools"};
    for (const WindowCommand& c : windowCommands_)
        if (std::find(titles.begin(), titles.end(), c.menu) == titles.end()) titles.push_back(c.menu);
    for (const std::string& title : titles) {
        QMenu* menu = menuBar()->addMenu(Q(title));
        if (title == "&View") BuildViewMenu(menu);
        std::map<std::string, QMenu*> submenus;
        for (const WindowCommand& c : windowCommands_) {
            if (c.menu != title) continue;
            QMenu* into = menu;
            if (!c.submenu.empty()) {
                QMenu*& sub = submenus[c.submenu];
                if (!sub) {
                    if (c.separatorBefore) menu->addSeparator();
                    sub = menu->addMenu(Q(c.submenu));
                    sub->setObjectName("menu" + Q(c.submenu).remove('&'));
                    connect(sub, &QMenu::aboutToShow, this,
                            [this] { Trapped(Entry::Quiet, [this] { RefreshMenus(); }); });
                } else if (c.separatorBefore) {
                    sub->addSeparator();
                }
                into = sub;
            } else if (c.separatorBefore) {
                menu->addSeparator();
            }
            QAction* a = into->addAction(Q(c.caption));
            a->setObjectName(Q(c.id));
            if (c.standardKey != 0)
                a->setShortcuts(static_cast<QKeySequence::StandardKey>(c.standardKey));
            else if (!c.shortcut.empty())
                a->setShortcuts(QKeySequence::listFromString(Q(c.shortcut)));
            if (c.shortcutShownOnly) a->setShortcutContext(Qt::WidgetShortcut);
            a->setCheckable(static_cast<bool>(c.checked));
            const std::string id = c.id;
            connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
            commands_[id] = a;
        }
        // Captions and ticks that follow the state (Undo's action, the
        // calculation mode) are right whenever the menu opens.
        connect(menu, &QMenu::aboutToShow, this,
                [this] { Trapped(Entry::Quiet, [this] { RefreshMenus(); }); });
    }

    windowMenu_ = menuBar()->addMenu("&Window");
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] {
        Trapped(Entry::Quiet, [this] {
            windowMenu_->clear();
            for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
                qelxl::Workbook& book = app_->Workbooks().Item(i);
                const std::string name = book.GetName();
                QAction* a = windowMenu_->addAction(qel::gui::PlainCaption(Q(name)), this, [this, name] {
                    Command([&] { ActivateWorkbook(name); });
                });
                a->setCheckable(true);
                a->setChecked(&book == shownBook_);
            }
        });
    });

    // The add-in's menus: its catalogue and nothing else. Each gets an access
    // key no other menu of the bar has.
    std::string keys;
    titles.push_back("&Window");
    for (const std::string& title : titles)
        WithAccessKey(title, keys);
    for (const std::string& title : addin_->GetCatalogue().Menus()) {
        QMenu* menu = menuBar()->addMenu(Q(WithAccessKey(title, keys)));
        menu->setObjectName(Q("menu" + title));
        menus_.push_back(menu);
        // Each entry gets a key of its own menu; a caption that changes with
        // the sheet gets one that clashes with none of the others.
        std::vector<const CommandEntry*> entries;
        std::vector<std::string> captions;
        for (const CommandEntry& e : addin_->GetCatalogue().Entries())
            if (e.menu == title) {
                entries.push_back(&e);
                captions.push_back(e.caption);
            }
        const std::vector<std::string> keyed = WithAccessKeys(captions);
        for (size_t i = 0; i < entries.size(); ++i) {
            const CommandEntry& e = *entries[i];
            keyedCaptions_[e.id] = {keyed[i], e.morphCaption.empty() ? keyed[i]
                                                                     : InsteadOf(keyed[i], e.morphCaption, keyed)};
            QAction* a = menu->addAction(CommandIcon(e.icon), Q(keyed[i]));
            a->setObjectName(Q(e.id));
            a->setToolTip(Q(e.tip));
            if (!e.shortcut.empty()) a->setShortcut(QKeySequence(Q(e.shortcut)));
            const std::string id = e.id;
            connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
            commands_[id] = a;
        }
    }
}

void MainWindow::BuildViewMenu(QMenu* view) {
    QMenu* zoom = view->addMenu("&Zoom");
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom->addAction(QString::number(percent) + " %", this, [this, percent] {
            Command([&] {
                // A sheet's view is the workbook's, as Undo takes it back.
                UserEdit({EditScope::Kind::Sheets, {}, "Zoom"}, [&] {
                    const double was = app_->ActiveWindow().Zoom();
                    app_->ActiveWindow().SetZoom(percent);
                    return app_->ActiveWindow().Zoom() != was;
                });
                area_->Refresh();
            });
        });
    QAction* grid = view->addAction("&Gridlines", this, [this](bool on) {
        Command([&] {
            UserEdit({EditScope::Kind::Sheets, {}, "Gridlines"}, [&] {
                const bool was = app_->ActiveWindow().DisplayGridlines;
                app_->ActiveWindow().DisplayGridlines = on;
                return was != on;
            });
            area_->Refresh();
        });
    });
    grid->setCheckable(true);
    QAction* heads = view->addAction("&Headings", this, [this](bool on) {
        Command([&] {
            UserEdit({EditScope::Kind::Sheets, {}, "Headings"}, [&] {
                const bool was = app_->ActiveWindow().DisplayHeadings;
                app_->ActiveWindow().DisplayHeadings = on;
                return was != on;
            });
            area_->Refresh();
        });
    });
    heads->setCheckable(true);
    QAction* freeze = view->addAction("&Freeze Panes", this, [this](bool on) {
        Command([&] {
            qelxl::Window& w = app_->ActiveWindow();
            long row = 1, col = 1;
            try {
                qelxl::Range cell = app_->ActiveCell();
                row = cell.Row();
                col = cell.Column();
            } catch (const qel::Error&) {
                // No active cell: the panes unfreeze, as at A1.
            }
            UserEdit({EditScope::Kind::Sheets, {}, "Freeze Panes"}, [&] {
                const auto was = std::tuple(w.SplitRow(), w.SplitColumn(), w.FreezePanes());
                w.SetSplitRow(on ? row - 1 : 0);
                w.SetSplitColumn(on ? col - 1 : 0);
                w.SetFreezePanes(on && (row > 1 || col > 1));
                return std::tuple(w.SplitRow(), w.SplitColumn(), w.FreezePanes()) != was;
            });
            area_->Refresh();
        });
    });
    freeze->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, [this, grid, heads, freeze] {
        Trapped(Entry::Quiet, [&] {
            const qelxl::Window& w = app_->ActiveWindow();
            grid->setChecked(w.DisplayGridlines);
            heads->setChecked(w.DisplayHeadings);
            freeze->setChecked(w.SplitRow() > 0 || w.SplitColumn() > 0);
        });
    });
}

void MainWindow::BuildToolbars() {
    for (std::string_view name : {kTavrinBar, kAffinityBar, kFMEABar}) {
        QToolBar* bar = addToolBar(Q(std::string(name)));
        bar->setObjectName(Q("toolbar" + std::string(name)));
        bar->setIconSize(QSize(20, 20));
        for (const CommandEntry& e : addin_->GetCatalogue().Entries())
            if (e.bar == name) bar->addAction(commands_.at(e.id));
        toolbars_[std::string(name)] = bar;
    }
}

QToolBar* MainWindow::Toolbar(const std::string& bar) const {
    auto it = toolbars_.find(bar);
    return it == toolbars_.end() ? nullptr : it->second;
}

QAction* MainWindow::CommandAction(const std::string& id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

QMenu* MainWindow::Menu(const QString& title) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text().remove('&') == title) return a->menu();
    return nullptr;
}

// ---------------------------------------------------------------- state

bool MainWindow::WindowCommandEnabled(const WindowCommand& c) const {
    if (c.needsWorkbook && app_->Workbooks().Count() == 0) return false;
    return !c.enabled || c.enabled();
}

void MainWindow::RefreshMenus() {
    const bool busy = addin_->Busy() || running_;
    {
        // Undo's and Redo's entries ask the list whether it is stale twice each.
        const UndoList::Still still(*undo_);
        for (const WindowCommand& c : windowCommands_) {
            auto it = commands_.find(c.id);
            if (it == commands_.end()) continue;
            it->second->setEnabled(!busy && WindowCommandEnabled(c));
            if (c.label) it->second->setText(Q(c.label()));
            if (c.checked) it->second->setChecked(c.checked());
            if (c.visible) it->second->setVisible(c.visible());
            if (c.tip) it->second->setStatusTip(Q(c.tip()));
            if (c.tip) it->second->setToolTip(Q(c.tip()));
        }
    }
    for (const CommandEntry& e : addin_->GetCatalogue().Entries()) {
        auto it = commands_.find(e.id);
        if (it == commands_.end()) continue;
        it->second->setEnabled(addin_->Enabled(e) && !busy);
        const auto& [usual, morph] = keyedCaptions_.at(e.id);
        it->second->setText(Q(addin_->Caption(e) == e.caption ? usual : morph));
    }
    for (auto& [name, bar] : toolbars_)
        bar->setVisible(addin_->BarVisible(name));
}

void MainWindow::RefreshStatus() {
    qel::Variant text = app_->StatusBar();
    if (text.IsString()) {
        status_->setText(Q(text.AsString()));
    } else {
        long mode = app_->Calculation();
        status_->setText(mode == qelxl::xlCalculationManual          ? "Calculation: Manual"
                         : mode == qelxl::xlCalculationSemiautomatic ? "Calculation: Semiautomatic"
                                                                     : "Calculation: Automatic");
    }
    if (app_->Calculation() != qelxl::xlCalculationManual) outOfDate_ = false;
    calculate_->setVisible(outOfDate_);
    RefreshCircular();
}

void MainWindow::RefreshCircular() {
    // Asked often: the engine keeps the answer until the formulas change.
    // Within an edit (a long paste showing its progress) they change all the
    // time and stand half written: the edit's end tells.
    if (addin_->Busy() || !openEdits_.empty()) return;
    qelxl::Range cell;
    if (shownBook_ && area_->Sheet()) cell = qelxl::CircularCell(*shownBook_, area_->Sheet());
    QString text;
    if (!cell.IsNothing()) {
        const bool here = &cell.Parent() == area_->Sheet();
        text = "Circular References: " +
               Q((here ? std::string() : qelxl::QuotedSheetName(cell.Parent().GetName()) + "!") +
                 cell.Address(false, false));
    }
    circular_->setText(text);
    circular_->setVisible(!text.isEmpty());
}

void MainWindow::RefreshTabs() {
    std::vector<const qelxl::Worksheet*> sheets;
    int current = -1;
    if (shownBook_) {
        qelxl::Worksheet* active = &shownBook_->ActiveSheet();
        for (long i = 1; i <= shownBook_->Worksheets().Count(); ++i) {
            qelxl::Worksheet& ws = shownBook_->Worksheets().Item(i);
            if (ws.Visible() != qelxl::xlSheetVisible) continue;
            if (&ws == active) current = static_cast<int>(sheets.size());
            sheets.push_back(&ws);
        }
    }
    const QSignalBlocker block(tabs_);
    bool same = sheets == tabSheets_ && tabs_->count() == static_cast<int>(sheets.size());
    for (int i = 0; same && i < tabs_->count(); ++i)
        same = tabs_->tabText(i) == qel::gui::PlainCaption(Q(sheets[static_cast<size_t>(i)]->GetName()));
    if (!same) {
        while (tabs_->count() > 0)
            tabs_->removeTab(0);
        for (const qelxl::Worksheet* ws : sheets)
            tabs_->addTab(qel::gui::PlainCaption(Q(ws->GetName())));
        tabSheets_ = sheets;
    }
    if (current >= 0) tabs_->setCurrentIndex(current);
}

void MainWindow::Sync() {
    // Every command ends here: what it left due is calculated now, not while
    // painting, and the whole sheet repaints. A window that stopped following
    // halfway would show what the workbooks no longer hold, and a command
    // that ran to its end be told as failed: this runs on the memory kept back.
    const qel::Reserve::Use following;
    app_->CalculateStep();
    // Steps that a change from outside the list (a tool window's) has made
    // stale go now, so that the next command is not taken for their end.
    if (undo_->UndoCount() + undo_->RedoCount() > 0 && undo_->Stale()) undo_->Clear();
    ForgetRecoveryCopies();
    // Closed workbooks give up their lock files.
    std::vector<qelxl::Workbook*> open;
    for (long i = 1; i <= app_->Workbooks().Count(); ++i)
        open.push_back(&app_->Workbooks().Item(i));
    guard_->Follow(open);
    Follow(true);
}

void MainWindow::Follow(bool repaint) {
    ForgetGoneCopy();
    qelxl::Workbook* book = nullptr;
    if (app_->Workbooks().Count() > 0) {
        try {
            book = &app_->ActiveWorkbook();
        } catch (const qel::Error&) {
            book = nullptr;
        }
    }
    shownBook_ = book;
    setWindowTitle(book ? Q("Qel Workbench \u2013 " + book->GetName()) : QString("Qel Workbench"));
    qelxl::Worksheet* sheet = nullptr;
    if (book && book->Worksheets().Count() > 0) sheet = &book->ActiveSheet();
    if (repaint || sheet != area_->Sheet())
        area_->SetSheet(sheet);
    else
        area_->UpdateExtent();
    // Tool windows work on the active workbook's sheets: none without one.
    EnableToolWindows(book != nullptr);
    {
        // The add-in's menus following the sheet is work nobody asked for:
        // memory running out there, which its trap would tell as its own
        // error, is told to nobody, and the window follows again later.
        const qel::OutOfMemoryHeld held;
        addin_->FollowActiveSheet();
        if (held.Met()) FollowLater();
    }
    RefreshTabs();
    RefreshFormulaBar();
    RefreshMenus();
    RefreshStatus();
    area_->FollowCopyMark();
}

void MainWindow::QueueFollow() {
    if (followQueued_) return;
    followQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        followQueued_ = false;
        // While a command runs (a modal dialog's Apply, an edit whose
        // progress window takes clicks) its sheet is painted again; the rest
        // follows when the command ends: an undo list followed halfway
        // through an edit would take the edit for a change from outside.
        Trapped(Entry::Quiet, [this] {
            if (addin_->Busy() || !openEdits_.empty() || WorkProgress::Standing())
                area_->Refresh();
            else
                Sync();
        });
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A press on the sheet while the formula bar holds what the person typed
    // there enters it first, as a press does while typing in the cell; an
    // entry refused stays in the bar and the press does nothing more.
    if (watched == area_->viewport() && event->type() == QEvent::MouseButtonPress) {
        bool entered = false;
        Command([&] { entered = EnterFormulaBar(); });
        if (!entered) return true;
    }
    // A dialog or tool window of this window runs commands while it is open
    // (Apply, a tool button): the window shows what each one did.
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType()) {
        QWidget* top = static_cast<QWidget*>(watched)->window();
        if (top != this && top->parentWidget() == this) Trapped(Entry::Quiet, [this] { QueueFollow(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::EnableToolWindows(bool on) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->parentWidget() == this && w->windowType() == Qt::Tool) w->setEnabled(on);
}

void MainWindow::Edited() {
    if (app_->Calculation() == qelxl::xlCalculationManual) outOfDate_ = true;
    // An entry has calculated and repainted what it changed; what code run
    // by the action (a shape's click macro) changed is calculated and shown here.
    area_->ShowChanges(app_->CalculateStep());
    Follow(false);
}

// ---------------------------------------------------------------- commands

void MainWindow::Busy(bool on) {
    running_ = on;
    // Menus, toolbars and the sheet refuse input under a busy cursor; the
    // command's own windows stay usable.
    for (QWidget* w : {static_cast<QWidget*>(menuBar()), centralWidget()})
        on ? w->setCursor(Qt::BusyCursor) : w->unsetCursor();
    for (auto& [name, bar] : toolbars_)
        on ? bar->setCursor(Qt::BusyCursor) : bar->unsetCursor();
    RefreshMenus();
}

bool MainWindow::RunCommand(const std::string& id) {
    bool ran = false;
    Command([&] {
        for (const WindowCommand& c : windowCommands_) {
            if (c.id != id) continue;
            if (addin_->Busy() || running_ || !WindowCommandEnabled(c)) return;
            if (!c.whileTyping && !EnterTyping()) return;
            ran = true;
            c.run();
            Sync();
            return;
        }
        if (addin_->Busy() || !EnterTyping()) return;
        // Named as the menu showed it when it was chosen.
        const CommandEntry* entry = addin_->GetCatalogue().Find(id);
        const std::string caption = entry ? WithoutEllipsis(addin_->Caption(*entry)) : id;
        ran = RunOutsideCode(entry ? entry->menu + " > " + caption : id, caption, [&] { return addin_->Run(id); });
        Sync();
    });
    // Room made at the start: no allocation outside the trap (ids are short).
    if (id.size() <= lastCommand_.first.capacity()) {
        lastCommand_.first.assign(id);
        lastCommand_.second = ran;
    }
    return ran;
}

void MainWindow::CalculateKey() {
    const CommandEntry* calc = addin_->GetCatalogue().Find("Tavrin.Calculate");
    if (calc && addin_->Enabled(*calc)) {
        RunCommand(calc->id);
        return;
    }
    CalculateNow();
}

void MainWindow::CalculateNow() {
    if (addin_->Busy()) return;
    Command([this] {
        // Values are not what the undo list and the trap compare: a
        // calculation that stopped partway says so itself.
        auto stopped = [this] {
            outOfDate_ = true;
            qel::Raise(qel::vb::OutOfMemory, app_->Name(), OutOfMemoryText(LeftPartway::Calculation));
        };
        try {
            app_->Calculate();
        } catch (const std::bad_alloc&) {
            stopped();
        } catch (const qel::Error& error) {
            if (error.Number() != qel::vb::OutOfMemory) throw;
            stopped();
        }
        outOfDate_ = false;
        // The results stand: a window that could not follow them follows a moment later.
        Trapped(Entry::Quiet, [this] { Sync(); });
    });
}

void MainWindow::CloseToolWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->parentWidget() == this) w->close();
}

} // namespace qelWorkbench::app
