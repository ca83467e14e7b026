// The about box both programs carry: the program's name and version, the user
// and company the program knows, the maker's notice and two support links (web
// and mail) that open with the desktop's default handler.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelcommon {

// What the box shows of the program that opens it.
struct AboutProgram {
    QString Name; // "Shapeview", "Proofwell"
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// The maker's support links; the tags keep their forms (a web link, a "mailto:" link).
inline constexpr const char* kSupportWebText = "www.corvane.example";
inline constexpr const char* kSupportWebLink = "https://www.corvane.example/support";
inline constexpr const char* kSupportMailText = "support@corvane.example";
inline constexpr const char* kSupportMailLink = "mailto:support@corvane.example";

class frm_About2 : public QDialog {
    Q_OBJECT
public:
    explicit frm_About2(AboutProgram program, QWidget* parent = nullptr);

    // Fills the version, user-name and company-name labels afresh.
    void Form_Load();
    void but_OK_Click();
    // Opens the link in the control's tag (its "tag" property); an empty tag has none.
    void UrlClick(QWidget* ctl);
    void Label3_Click();
    void Label4_Click();
    void Picture2_Click();

    // Who opens a link: the desktop's default handler unless a test puts its own in.
    // Only web and mail links are handed on; anything else is dropped.
    using UrlOpener = void (*)(const QString& link);
    static UrlOpener SetUrlOpener(UrlOpener opener);
    // Hands a web or mail link to the opener; anything else is dropped.
    static void OpenLink(const QString& link);

    // "version 1.0.0" for 1, 0, 0.
    static QString VersionText(int major, int minor, int revision);
    // The maker's logo: a neutral placeholder drawn here.
    static QPixmap PlaceholderLogo();

    QLabel* Label2 = nullptr;
    QLabel* lb_Version = nullptr;
    qel::gui::qelFrameControl* qelFrameControl1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lb_UserName = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lb_CompanyName = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Picture2 = nullptr;
    QPushButton* but_OK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString procedure(const char* name) const;
    AboutProgram program_;
};

} // namespace qelcommon
