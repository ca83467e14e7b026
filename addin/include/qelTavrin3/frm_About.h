// The about box "About Tavrin": every component of the suite with its version,
// read live from each component (how support learns what is installed), and
// the maker's support links.
#pragma once

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace qel::gui {
class PictureBox;
class vbalGrid;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_About : public QDialog {
    Q_OBJECT
public:
    // What the grid shows: each component's file name and version text.
    struct Model {
        std::vector<std::pair<std::string, std::string>> rows;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates the box and fills its grid from the components.
    explicit frm_About(QWidget* parent = nullptr);

    Model model() const;

    qel::gui::PictureBox* Picture2;
    QFrame *Line9, *Line1;
    qel::gui::vbalGrid* lb_Version;
    QLabel *Label8, *Label4, *Label3;
    QPushButton* but_OK;

    void Form_Load();
    void but_OK_Click();
    void Label3_Click();
    void Label4_Click();
    void Picture2_Click();
    void UrlClick(QWidget* ctl);
    void lb_Version_ColumnDividerDblClick(int col, bool& cancel);
    void lb_Version_ColumnWidthChanging(int col, int newWidth, bool& cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
};

} // namespace qelTavrin3
