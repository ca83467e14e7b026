// The tab control of the options dialogs and the template editor: keyed tabs
// with captions over an area where the dialog places its pages. The dialog
// switches the pages itself in its `TabSelected` handler; the control raises
// `TabSelected` for a selection made in code as well as for the user's, so a
// dialog that selects its first tab on opening shows that tab's page. The user
// may drag tabs into a new order; `DisplayIndex` reports the order shown.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QTabBar;

namespace qel::gui {

class qelTabControl;

class qelTab {
public:
    const QString& Key() const { return key_; }
    // The caption as written: a person's own text (a template's column
    // label), each "&" shown as itself and none an access key.
    const QString& Caption() const { return caption_; }
    void Caption(const QString& caption);
    // Selecting a tab from code raises `TabSelected`, even when it was already selected.
    bool Selected() const;
    void Selected(bool on);
    // Position in the order of adding, from 1.
    int Index() const;
    // Position in the order shown (after the user's dragging), from 1.
    int DisplayIndex() const;
    // The number the dialog passed when adding the tab; kept for the dialog.
    int Image() const { return image_; }

private:
    friend class qelTabControl;
    qelTab(qelTabControl* owner, QString key, QString caption, int image)
        : owner_(owner), key_(std::move(key)), caption_(std::move(caption)), image_(image) {}
    qelTabControl* owner_;
    QString key_;
    QString caption_;
    int image_;
};

class qelTabControl : public QWidget {
    Q_OBJECT
public:
    explicit qelTabControl(QWidget* parent = nullptr);
    ~qelTabControl() override;

    // Adds a tab. `position` (from 1) places it among the tabs shown; none adds
    // it at the end. An empty caption shows the key. Raises 457 for a key in use.
    qelTab& Add(const QString& key, std::optional<int> position = {}, const QString& caption = {},
                int image = 0);
    // The tab of a key, or at a position of adding (from 1); raises 9 when there is none.
    qelTab& Item(const QString& key);
    qelTab& Item(int index);
    bool Exists(const QString& key) const;
    int Count() const { return static_cast<int>(tabs_.size()); }
    void Remove(const QString& key);
    void Clear();
    // The selected tab, or nullptr with no tabs.
    qelTab* SelectedTab();

    // Lets the user drag tabs into a new order (on by default).
    void AllowReorder(bool on);

    // Area under the tabs where the dialog places its pages.
    QRect ClientRect() const;
    QTabBar* tabBar() const { return bar_; }

signals:
    void TabSelected(qel::gui::qelTab* tab);
    void TabClick(qel::gui::qelTab* tab);
    void TabDoubleClick(qel::gui::qelTab* tab);
    // The further notification without arguments: raised once, when the control is
    // first shown, after which the dialogs show their first page.
    void Ready();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class qelTab;
    int barIndexOf(const qelTab& tab) const;
    qelTab* tabAtBar(int barIndex);
    void select(qelTab& tab);
    void onCurrentChanged(int barIndex);
    // The user's step to the tab `step` places after (or before) the current one.
    void stepTab(int step);

    QTabBar* bar_;
    std::vector<std::unique_ptr<qelTab>> tabs_;
    QString lastSelected_; // key of the current tab
    bool adding_ = false;
    bool readySent_ = false;
};

} // namespace qel::gui
