// The engine's About box: its version for two seconds as a splash (which
// leaves the keyboard where it is), or until OK; the logo and the link open
// the maker's web site.
#pragma once

#include "qelopt3/forms.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace qelopt3::forms {

class alg_f_About : public QWidget, public AboutWindow {
public:
    // `unload` ends the form (the library makes a new one on the next use).
    alg_f_About(std::function<void()> unload, QWidget* parent = nullptr);

    void Initialize(const std::string& release, bool asAbout, std::string& patch) override;
    void cmdOK_Click();
    void Picture2_Click();
    void Label3_Click();

    QLabel* Picture2 = nullptr;
    QLabel* lblComponentVersions = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cmdOK = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;

    // The maker's site, which the logo and the link open.
    static const char* SiteAddress();
    // Hands a web address (http or https only) to the desktop; anything else
    // (a file, a program) is dropped.
    static void OpenLink(const std::string& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> unload_;
};

} // namespace qelopt3::forms
