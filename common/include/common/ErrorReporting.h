// The error hand-over of the worksheet libraries and the programs: each
// procedure that traps an error hands it, with its full name ("qelTavrin3." module
// "." procedure), to its deliverable's error reporter and returns normally:
//
//     catch (...) {
//         qelcommon::m_Interface::HandOver("qelShapeview.frm_Shapeview.DrawPDF");
//     }
//
// The reporter holds the deliverable's error-handler object (ErrHandler), the
// window that owns the reports, and the deliverable's way of showing and logging.
#pragma once

#include "qel/error.h"
#include "qel/errorhandler.h"
#include "common/LibraryIdentity.h"

#include <memory>
#include <string>
#include <string_view>

namespace qelcommon {

// Where a deliverable's HandleErrors differs from the others'.
struct ReportingStyle {
    std::string logFile;             // the log of every branch that logs
    std::string announcedLogFile;    // the log of the announced branch; empty: logFile
    bool reportWhenAnnounced = true; // show the handler's report after the announcement
};

// The worksheet libraries: everything to "qelTavrinErrorLog.txt".
ReportingStyle TavrinStyle();
// The affinity library: announced errors only logged, to "Errors.txt".
ReportingStyle AffinityStyle();
// The TRIZ library: the worksheet libraries' way, announced errors logged to "Errors.txt".
ReportingStyle TRIZStyle();
// A program: everything to its own log ("qelShapeviewErrorLog.txt", "qelProofwellErrorLog.txt").
ReportingStyle ProgramStyle(std::string logFile);

// The user name and company name the reports and the about boxes carry: the
// settings "UserName" and "CompanyName" of HKEY_CURRENT_USER\Software\Corvane,
// LLC\QEL Tools 3\User Info, else the account's full name (or login) and no company.
std::string UserName();
std::string CompanyName();

// Its version as the libraries show it: "3.10.8".
std::string VersionText(const qel::AppIdentity& identity);

class ErrorReporter {
public:
    explicit ErrorReporter(ReportingStyle style = TavrinStyle()) : style_(std::move(style)) {}

    const ReportingStyle& Style() const { return style_; }
    void Style(ReportingStyle style) { style_ = std::move(style); }

    // A new error-handler object with the identity, user and company (replacing the one before).
    void SetupErrorHandling(const qel::AppIdentity& identity);
    // The same with a handler object of the caller's (tests, another component).
    void SetupErrorHandling(std::shared_ptr<qel::IErrorHandler> handler, const qel::AppIdentity& identity);

    std::shared_ptr<qel::IErrorHandler> ErrHandler() const { return handler_; }

    // The window that owns the handler's reports.
    void OwnerWindow(qel::WindowHandle owner) { owner_ = owner; }
    qel::WindowHandle OwnerWindow() const { return owner_; }

    // Shows and logs the error the handler holds. Every step that fails is skipped.
    void HandleErrors() noexcept;

    // The error tail: ErrorObject, Prepare, ReportProcedure, HandleErrors. Inside a
    // catch block the first form takes the error in flight. Never throws; without
    // a handler object the error is written to standard error.
    void HandOver(std::string_view procedure) noexcept;
    void HandOver(std::string_view procedure, const qel::Error& error) noexcept;
    // The first form under the deliverable's `prefix`; under the procedure's
    // name alone where there is no memory to join the two.
    void HandOver(std::string_view prefix, std::string_view procedure) noexcept;

    // What ends a wait cursor (the GUI layer installs it); nullptr: nothing.
    static void SetPointerReset(void (*reset)());

private:
    ReportingStyle style_;
    std::shared_ptr<qel::IErrorHandler> handler_;
    qel::WindowHandle owner_ = 0;
};

namespace m_Interface {

// The reporter of the deliverable this process runs (the worksheet library's
// style until a program configures its own).
ErrorReporter& Reporter();

// Shorthands on Reporter().
inline void SetupErrorHandling(const qel::AppIdentity& identity) {
    Reporter().SetupErrorHandling(identity);
}
inline void HandleErrors() noexcept {
    Reporter().HandleErrors();
}
inline void HandOver(std::string_view procedure) noexcept {
    Reporter().HandOver(procedure);
}

} // namespace m_Interface
} // namespace qelcommon
